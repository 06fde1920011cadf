#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane::network
{
/** Starts work on a thread of its own that nobody joins: the thread holds nothing but the work
    (and what the work holds) and ends when the work returns, so it may outlive whatever started
    it.

    juce::Thread::launch is not used for this: its thread can end and delete itself, start lock
    included, while the launching call still holds that lock. Any thread. */
class DetachedThread
{
public:
    /** The longest thread name the system keeps, in bytes. */
    static constexpr int maxNameLength = 15;

    /** Runs the work on a new thread named `name` (as tests and debuggers see it; ASCII, at most
        maxNameLength bytes, longer ones are cut). Fails, saying why, when the system starts no
        thread; the work is then dropped without running. */
    static juce::Result start (const juce::String& name, std::function<void()> work);

    /** The monotonic clock in milliseconds, wrapping as juce::Time::getMillisecondCounter does,
        for work that may run on while a quit destroys the program's statics (JUCE's counter
        keeps one). Any thread. */
    static juce::uint32 nowMs() noexcept;
};
} // namespace corvane::network
