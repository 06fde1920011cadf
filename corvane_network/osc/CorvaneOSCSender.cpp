/*
 * Sends remote-control OSC messages through a send function, either at once (commands and info) or
 * coalesced (parameter values). parameterValueChanged keeps the latest value per path in
 * pendingValues and starts a high-resolution timer. Each tick drains up to maxValuesPerTick values
 * and sends them outside the lock as set messages. When the map empties, the tick asks the message
 * thread, through the async updater, to stop the timer. lock guards pendingValues and
 * timerRunning, and timerControlLock serialises timer starts and stops.
 */
#include "osc/CorvaneOSCSender.h"

#include <vector>

namespace corvane::network
{
CorvaneOSCSender::CorvaneOSCSender (NetworkController& controller)
    : CorvaneOSCSender ([&controller] (CorvaneOSCMessage& message, NetworkController::MessageSendScheme scheme,
                                       int argument) { controller.sendMessage (message, scheme, argument); })
{
}

CorvaneOSCSender::CorvaneOSCSender (SendFunction sendFunction)
    : send (std::move (sendFunction))
{
    jassert (send != nullptr);
}

CorvaneOSCSender::~CorvaneOSCSender()
{
    // Cancelling first keeps a queued handleAsyncUpdate from running during destruction. The stop
    // takes timerControlLock, so it cannot interleave with a start from parameterValueChanged.
    cancelPendingUpdate();
    const juce::ScopedLock tl (timerControlLock);
    stopTimer();
}

void CorvaneOSCSender::parameterValueChanged (const juce::String& path, const juce::var& value)
{
    bool needsStart = false;

    {
        const juce::ScopedLock sl (lock);
        // Keyed by path, so ten changes to one path before a tick send only the last value.
        pendingValues[path] = value;
        // Only the call that finds timerRunning false starts the timer. Later calls see it already
        // set.
        needsStart = !timerRunning;
        timerRunning = true;
    }

    if (needsStart)
    {
        // timerControlLock is taken only after lock is released. This keeps the order used by
        // handleAsyncUpdate (timerControlLock, then lock), and holding them in the opposite order
        // could deadlock against it.
        const juce::ScopedLock tl (timerControlLock);
        startTimer (tickIntervalMs);
    }
}

void CorvaneOSCSender::sendCommand (const juce::String& text, const juce::OSCAddress& address, int connectionId)
{
    CorvaneOSCMessage message (juce::OSCAddressPattern (address.toString()), {text});
    send (message, NetworkController::ToConnection, connectionId);
}

void CorvaneOSCSender::sendParameterInfo (const juce::OSCAddress& address, const juce::String& name,
                                          const juce::String& text, const juce::var& value1, const juce::var& value2,
                                          const juce::var& value3, int connectionId)
{
    CorvaneOSCMessage message (juce::OSCAddressPattern (address.toString()), {"info", name, text});
    message.addValue (value1);
    message.addValue (value2);
    message.addValue (value3);
    send (message, NetworkController::ToConnection, connectionId);
}

void CorvaneOSCSender::sendModelTreeInfo (const juce::OSCAddress& address, const juce::String& name, int connectionId)
{
    CorvaneOSCMessage message (juce::OSCAddressPattern (address.toString()), {"info", name});
    send (message, NetworkController::ToConnection, connectionId);
}

void CorvaneOSCSender::setConnectionId (int connectionId)
{
    // The field is atomic, so the next tick sees a change made from any thread without taking
    // lock.
    targetConnectionId = connectionId;
}

int CorvaneOSCSender::getNumPendingValues() const
{
    const juce::ScopedLock sl (lock);
    return (int) pendingValues.size();
}

void CorvaneOSCSender::hiResTimerCallback()
{
    std::vector<std::pair<juce::String, juce::var>> batch;

    {
        const juce::ScopedLock sl (lock);

        // std::map yields paths in sorted order. Example: 20 pending values go out as 8, 8 and 4
        // over three ticks, and the third tick empties the map and clears timerRunning.
        while (!pendingValues.empty() && (int) batch.size() < maxValuesPerTick)
        {
            batch.emplace_back (pendingValues.begin()->first, pendingValues.begin()->second);
            pendingValues.erase (pendingValues.begin());
        }

        if (pendingValues.empty())
        {
            timerRunning = false;
            triggerAsyncUpdate();
        }
    }

    // Read once, so every value in one batch goes to the same target even if setConnectionId runs
    // meanwhile.
    const int connectionId = targetConnectionId;

    // Sending after the lock is released keeps network sends from blocking parameterValueChanged
    // on other threads.
    for (const auto& [path, value] : batch)
        sendValue (path, value, connectionId);
}

void CorvaneOSCSender::handleAsyncUpdate()
{
    // The timer is stopped here rather than from its own thread: a timer thread that stops
    // itself winds down after its callback, and a start in that moment would be lost. Starts and
    // stops take timerControlLock, and the timer thread never does, so this stop (which waits
    // for a running tick to finish) cannot deadlock with it.
    const juce::ScopedLock tl (timerControlLock);

    {
        const juce::ScopedLock sl (lock);

        // A value queued after the last tick has set timerRunning again, and its caller starts the
        // timer, so stopping now would strand that value.
        if (timerRunning)
            return;
    }

    stopTimer();
}

void CorvaneOSCSender::sendValue (const juce::String& path, const juce::var& value, int connectionId)
{
    // This runs on the timer thread: a failure drops this one value and is logged, nothing more.
    try
    {
        // Example: "/mixer/ch1/gain" splits into address "/mixer/ch1" and name "gain", and the
        // message carries "set", "gain" and the value.
        const auto address = path.upToLastOccurrenceOf ("/", false, false);
        const auto name = path.fromLastOccurrenceOf ("/", false, false);

        CorvaneOSCMessage message (juce::OSCAddressPattern (address), {"set", name});
        message.addValue (value);

        // -1 is the setConnectionId value that means every accepted connection.
        if (connectionId == -1)
            send (message, NetworkController::ToAllConnections, -1);
        else
            send (message, NetworkController::ToConnection, connectionId);
    }
    catch (const juce::OSCException& e)
    {
        // An address that juce::OSCAddressPattern rejects throws here, and only this one value is
        // lost.
        juce::Logger::writeToLog ("OSC value for " + path + " not sent: " + e.description);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("OSC value for " + path + " not sent: " + e.what());
    }
}
} // namespace corvane::network
