#pragma once

#include "controller/NetworkController.h"
#include "osc/CorvaneOSCMessage.h"

#include <juce_osc/juce_osc.h>

#include <functional>
#include <map>

namespace corvane::network
{
/** Sends remote-control OSC messages to peers over TCP.

    Changed parameter values are coalesced: each path keeps only its latest value, and a 30 ms
    high-resolution timer sends at most 8 pending values per tick as set messages, to one
    connection or to every accepted connection; once nothing is pending the message thread stops
    the timer. Info and command messages go out at once, on the caller's thread, to the
    connection they answer.
*/
class CorvaneOSCSender : private juce::HighResolutionTimer, private juce::AsyncUpdater
{
public:
    /** Sends one message by a send scheme with its argument. */
    using SendFunction = std::function<void (CorvaneOSCMessage&, NetworkController::MessageSendScheme, int argument)>;

    /** The period of the coalescing timer. */
    static constexpr int tickIntervalMs = 30;

    /** The most pending values one tick sends. */
    static constexpr int maxValuesPerTick = 8;

    /** Creates a sender that sends through the controller. */
    explicit CorvaneOSCSender (NetworkController& controller);

    /** Creates a sender that sends through the given function instead of a controller. */
    explicit CorvaneOSCSender (SendFunction sendFunction);

    /** Stops the timer; values still pending are not sent. */
    ~CorvaneOSCSender() override;

    /** Queues a parameter's new value under its full path (address + "/" + name); a newer value
        replaces a pending one. Any thread. */
    void parameterValueChanged (const juce::String& path, const juce::var& value);

    /** Sends a message with one string argument to a connection. */
    void sendCommand (const juce::String& text, const juce::OSCAddress& address, int connectionId);

    /** Sends "info", the parameter's name, its text and its three values to a connection. */
    void sendParameterInfo (const juce::OSCAddress& address, const juce::String& name, const juce::String& text,
                            const juce::var& value1, const juce::var& value2, const juce::var& value3,
                            int connectionId);

    /** Sends "info" and a model's name to a connection. */
    void sendModelTreeInfo (const juce::OSCAddress& address, const juce::String& name, int connectionId);

    /** Sets where coalesced values go: one connection id, or -1 for every accepted connection. */
    void setConnectionId (int connectionId);

    /** The number of values waiting for the timer. */
    int getNumPendingValues() const;

    /** Whether the coalescing timer is running. */
    using juce::HighResolutionTimer::isTimerRunning;

private:
    void hiResTimerCallback() override;
    void handleAsyncUpdate() override;
    void sendValue (const juce::String& path, const juce::var& value, int connectionId);

    SendFunction send;
    juce::CriticalSection lock;
    juce::CriticalSection timerControlLock;
    std::map<juce::String, juce::var> pendingValues;
    bool timerRunning = false;
    std::atomic<int> targetConnectionId{-1};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneOSCSender)
};
} // namespace corvane::network
