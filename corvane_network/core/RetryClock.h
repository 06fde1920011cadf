#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane::network
{
/** The time and the timers that pace a controller's links: how long a link has lasted, when the
    next attempt runs, and when an incoming link's time to announce itself is up. The programs use
    the system's (getSystemClock); a test hands a controller a clock of its own
    (NetworkConfiguration::retryClock) and steps through the pauses instead of waiting for them.
    Message thread only. */
class RetryClock
{
public:
    virtual ~RetryClock() = default;

    /** Milliseconds since a fixed moment; never goes back. */
    virtual juce::int64 getMilliseconds() const = 0;

    /** Runs the function on the message thread once the delay has passed. */
    virtual void callAfterDelay (int delayMs, std::function<void()> function) = 0;

    /** The system's millisecond counter and the message thread's timers. */
    static RetryClock& getSystemClock();
};
} // namespace corvane::network
