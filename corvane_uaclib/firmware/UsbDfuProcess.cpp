#include "firmware/UsbDfuProcess.h"

#include "firmware/UsbDfuOperations.h"
#include "usb/UsbDevice.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace UacLib
{
namespace
{
/** A device that asks to be polled more often than this while staying busy is given up. */
constexpr int maxPollsPerStep = 1000;

bool isBusy (uint8_t state)
{
    return state == UsbDfu::dfuDownloadSync || state == UsbDfu::dfuDownloadBusy || state == UsbDfu::dfuManifestSync ||
           state == UsbDfu::dfuManifest;
}
} // namespace

UsbDfuProcess::UsbDfuProcess (const juce::String& name, UsbDevice* d, UsbDfuEnvironment env, int timeout)
    : juce::Thread (name)
    , device (d)
    , environment (std::move (env))
    , stopTimeoutMs (timeout)
{
    environment.shouldStop = [this] { return threadShouldExit(); };
    watch = std::make_unique<UsbDfuDeviceWatch> (environment.getDevices(), device, [this] { haltThread(); });
    environment.watch = watch.get();
}

UsbDfuProcess::~UsbDfuProcess()
{
    stop();
}

void UsbDfuProcess::start()
{
    startThread();
}

bool UsbDfuProcess::isRunning() const
{
    return isThreadRunning();
}

void UsbDfuProcess::stop()
{
    {
        const std::lock_guard<std::recursive_mutex> lock (liveness->mutex);
        liveness->alive = false;
    }

    haltThread();
}

void UsbDfuProcess::haltThread()
{
    signalThreadShouldExit();

    if (juce::Thread::getCurrentThreadId() == getThreadId())
        return;

    // Never killed: a thread stopped inside a transfer would leave the device's request turn held.
    // The stop is polled between requests, so the wait is one request at most.
    if (!waitForThreadToExit (stopTimeoutMs))
    {
        juce::Logger::writeToLog ("Waiting for the firmware process to finish its request");
        waitForThreadToExit (-1);
    }
}

void UsbDfuProcess::addListener (Listener* listener)
{
    const std::lock_guard<std::recursive_mutex> lock (liveness->mutex);

    if (listener != nullptr &&
        std::find (liveness->listeners.begin(), liveness->listeners.end(), listener) == liveness->listeners.end())
        liveness->listeners.push_back (listener);
}

void UsbDfuProcess::removeListener (Listener* listener)
{
    const std::lock_guard<std::recursive_mutex> lock (liveness->mutex);
    liveness->listeners.erase (std::remove (liveness->listeners.begin(), liveness->listeners.end(), listener),
                               liveness->listeners.end());
}

void UsbDfuProcess::post (std::function<void (Listener&)> notification)
{
    juce::MessageManager::callAsync (
        [token = liveness, notification = std::move (notification)]
        {
            const std::lock_guard<std::recursive_mutex> lock (token->mutex);

            // A listener may remove listeners or destroy the process from within its call: the
            // list is read afresh for every listener, and nothing goes on after the process died.
            const auto snapshot = token->listeners;

            for (auto* listener : snapshot)
            {
                if (!token->alive)
                    return;

                if (std::find (token->listeners.begin(), token->listeners.end(), listener) != token->listeners.end())
                    notification (*listener);
            }
        });
}

void UsbDfuProcess::setStatus (UsbDfu::Status newStatus)
{
    if (status.exchange (newStatus) == newStatus)
        return;

    post ([newStatus] (Listener& l) { l.statusChanged (newStatus); });
}

void UsbDfuProcess::setProgress (unsigned newProgress, unsigned newTotal)
{
    progress = newProgress;
    total = newTotal;
    post ([newProgress, newTotal] (Listener& l) { l.progressChanged (newProgress, newTotal); });
}

ReturnStatus UsbDfuProcess::awaitSettledStatus (UsbDfuStatusReply& reply)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + environment.settings.stepTimeoutMs;

    for (int poll = 0; poll < maxPollsPerStep; ++poll)
    {
        reply = {};
        const auto result = UsbDfuOperations::getStatusFromDevice (device, reply);

        if (result != ReturnStatus::success)
        {
            juce::Logger::writeToLog ("failed to get status err: " + juce::String ((int) result));
            return result;
        }

        lastState = reply.state;

        if (reply.status != 0 || reply.state == UsbDfu::dfuError)
        {
            juce::Logger::writeToLog ("DFU device reported status " + juce::String (reply.status) + " in state " +
                                      UsbDfu::stateToString ((UsbDfu::State) reply.state));
            return ReturnStatus::error;
        }

        // The device may not be asked again before its poll timeout has passed.
        const auto wait = (int) juce::jmin (reply.pollTimeoutMs, (uint32_t) environment.settings.pollTimeoutCapMs);

        if (!isBusy (reply.state))
            return environment.pause (wait) ? ReturnStatus::success : ReturnStatus::error;

        // A device still busy when the next poll would fall past the step's limit has failed.
        if (juce::Time::getMillisecondCounterHiRes() + wait > deadline)
            break;

        if (!environment.pause (wait))
            return ReturnStatus::error;
    }

    juce::Logger::writeToLog ("DFU device stayed busy in state " + UsbDfu::stateToString ((UsbDfu::State) reply.state));
    return ReturnStatus::error;
}

bool UsbDfuProcess::bringIntoDfuMode (std::unique_ptr<UsbClaimedInterface>& interface)
{
    // A device in DFU mode has its DFU interface at 0, which the status request needs claimed.
    if (UsbDfuOperations::hasDfuInterfaceAtZero (device))
        UsbClaimedInterface::findAndOpenInterface (device, 0u, interface);

    UsbDfu::State state = UsbDfu::appIdle;

    if (UsbDfuOperations::getStatusFromDevice (device, state) == ReturnStatus::success)
        lastState = state;

    if (lastState == UsbDfu::dfuIdle)
    {
        if (interface == nullptr &&
            UsbClaimedInterface::findAndOpenInterface (device, 0u, interface) != ReturnStatus::success)
        {
            juce::Logger::writeToLog ("Failed to open interface");
            juce::Logger::writeToLog ("Failed to open DFU interface");
            setStatus (UsbDfu::failed);
            return false;
        }

        return true;
    }

    UsbClaimedInterface::closeInterface (interface);
    setStatus (UsbDfu::enteringDfuMode);

    if (UsbDfuOperations::enterDfuMode (device, interface, environment) != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to enter DFU mode");
        setStatus (UsbDfu::failed);
        return false;
    }

    return true;
}

void UsbDfuProcess::run()
{
    runSteps();

    // The thread touches no device from here on: a later removal is nothing to this process.
    watch->follow (nullptr);
}

void UsbDfuProcess::runSteps()
{
    if (device == nullptr)
    {
        juce::Logger::writeToLog ("No device to update");
        setStatus (UsbDfu::failed);
        return;
    }

    if (!bringIntoDfuMode (claimedInterface))
    {
        UsbClaimedInterface::closeInterface (claimedInterface);
        return;
    }

    setStatus (UsbDfu::transferring);

    if (work() != ReturnStatus::success)
    {
        juce::Logger::writeToLog (getWorkFailureMessage());
        UsbClaimedInterface::closeInterface (claimedInterface);
        setStatus (UsbDfu::failed);
        return;
    }

    setStatus (UsbDfu::leavingDfuMode);

    // A device that could not be told to leave DFU mode is still in it: the process has failed.
    if (UsbDfuOperations::exitDfuMode (device, claimedInterface, environment) != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to exit DFU mode");
        setStatus (UsbDfu::failed);
        return;
    }

    setStatus (UsbDfu::finished);
}
} // namespace UacLib
