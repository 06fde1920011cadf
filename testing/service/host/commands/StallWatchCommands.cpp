// How long the service's message thread was kept from running:
//   stall-watch start   starts (or starts again) a message-thread timer that notes the longest gap
//                       between two of its ticks
//   stall-watch         -> {"longestGapMs": the longest gap so far, "periodMs": the timer's period,
//                       "ticks": the ticks so far}; a gap well above the period is a stall
// A test reads it around something that might block the message thread (a client that stops
// reading, a slow device); the figure is reported, never asserted.

#include "HostCommandTable.h"

#include <juce_events/juce_events.h>

namespace corvane::test
{
namespace
{
/** A message-thread timer that keeps the longest gap between its ticks. Deleted before the
    message manager goes, like every other message-thread object of the host. */
class MessageThreadStallWatch : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    static constexpr int periodMs = 5;

    ~MessageThreadStallWatch() override
    {
        stopTimer();
        instance = nullptr;
    }

    /** The watch, created on first use. */
    static MessageThreadStallWatch& get()
    {
        if (instance == nullptr)
            instance = new MessageThreadStallWatch();

        return *instance;
    }

    void restart()
    {
        longestGapMs = 0.0;
        ticks = 0;
        lastTickMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (periodMs);
    }

    juce::var report() const
    {
        auto* result = new juce::DynamicObject();
        result->setProperty ("longestGapMs", longestGapMs);
        result->setProperty ("periodMs", periodMs);
        result->setProperty ("ticks", ticks);
        return result;
    }

private:
    MessageThreadStallWatch() = default;

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGapMs = juce::jmax (longestGapMs, now - lastTickMs);
        lastTickMs = now;
        ++ticks;
    }

    static inline MessageThreadStallWatch* instance = nullptr;
    double lastTickMs = 0.0;
    double longestGapMs = 0.0;
    juce::int64 ticks = 0;
};

const HostCommandTable::Registration stallWatch{{"stall-watch", "[start]", 0, 1,
                                                 [] (HostContext&, const HostArguments& arguments)
                                                 {
                                                     auto& watch = MessageThreadStallWatch::get();

                                                     if (!arguments.has (0))
                                                         return HostReply::json (watch.report());

                                                     if (arguments.word (0) != "start")
                                                         throw HostCommandError ("stall-watch [start]");

                                                     watch.restart();
                                                     return HostReply::ok();
                                                 }}};
} // namespace
} // namespace corvane::test
