#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>

namespace UacLib
{
/** The failure lines of one device's requests, held to a sane rate: a device that has gone fails
    every poll (200 a second), and one line each would bury the log.

    The first failure is logged at once; after it, at most one line a second, carrying the count
    of failures not logged since the line before. What is still uncounted when the log goes (the
    device leaves the list) is written then. Any thread. */
class UsbRequestFailureLog
{
public:
    /** Milliseconds on a steady clock. */
    using Clock = std::function<double()>;

    explicit UsbRequestFailureLog (Clock clock = [] { return juce::Time::getMillisecondCounterHiRes(); });
    ~UsbRequestFailureLog();

    /** One failed request, described by `line`. */
    void failed (const juce::String& line);

    /** Failures not logged since the last line. */
    int getUnloggedCount() const;

    static constexpr double intervalMs = 1000.0;

private:
    Clock clock;
    mutable std::mutex mutex;
    bool hasWritten = false;
    double lastWrittenMs = 0;
    int unlogged = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbRequestFailureLog)
};
} // namespace UacLib
