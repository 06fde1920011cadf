/*
 * Gives a firmware process its device list, its link to the device watch, and two waits that poll
 * the stop request: a timed pause and a call run on the message thread. Both waits work in slices
 * of waitSliceMs, so a stop is noticed within about 10 ms.
 */
#include "firmware/UsbDfuEnvironment.h"

#include "firmware/UsbDfuDeviceWatch.h"
#include "usb/UsbDevices.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace UacLib
{
namespace
{
constexpr int waitSliceMs = 10;

/** One call handed to the message thread; shared, so a waiter that gives up leaves it safe. */
struct PendingCall
{
    std::mutex mutex;
    std::function<void()> function;
    bool abandoned = false;
    bool ran = false;
    juce::WaitableEvent done;
};
} // namespace

UsbDevices& UsbDfuEnvironment::getDevices() const
{
    return devices != nullptr ? *devices : *UsbDevices::getInstance();
}

void UsbDfuEnvironment::follow (UsbDevice* device) const
{
    if (watch != nullptr)
        watch->follow (device);
}

ReturnStatus UsbDfuEnvironment::sendDepartingRequest (const std::function<ReturnStatus()>& send) const
{
    return watch != nullptr ? watch->sendDepartingRequest (send) : send();
}

bool UsbDfuEnvironment::pause (int milliseconds) const
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    for (;;)
    {
        if (stopRequested())
            return false;

        const auto left = end - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0)
            return true;

        // A 25 ms pause sleeps for 10, 10 and 5 ms, checking for a stop before each slice.
        juce::Thread::sleep ((int) juce::jmin ((double) waitSliceMs, left));
    }
}

bool UsbDfuEnvironment::runOnMessageThread (const std::function<void()>& function) const
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        function();
        return true;
    }

    // Shared with the queued lambda, so the record outlives a waiter that has given up.
    auto call = std::make_shared<PendingCall>();
    call->function = function;

    juce::MessageManager::callAsync (
        [call]
        {
            const std::lock_guard<std::mutex> lock (call->mutex);

            if (!call->abandoned)
            {
                call->function();
                call->ran = true;
            }

            call->done.signal();
        });

    while (!call->done.wait (waitSliceMs))
    {
        if (stopRequested())
        {
            // Taking the lock either waits for a running call to finish, so that ran reports it,
            // or marks the call abandoned so the lambda skips it later.
            const std::lock_guard<std::mutex> lock (call->mutex);
            call->abandoned = true;
            return call->ran;
        }
    }

    return true;
}
} // namespace UacLib
