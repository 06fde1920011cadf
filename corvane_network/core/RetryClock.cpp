/*
 * Supplies the system's RetryClock, whose time is JUCE's high-resolution millisecond counter and
 * whose delayed calls go through juce::Timer::callAfterDelay.
 */
#include "core/RetryClock.h"

#include <juce_events/juce_events.h>

namespace corvane::network
{
namespace
{
class SystemRetryClock final : public RetryClock
{
public:
    juce::int64 getMilliseconds() const override { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); }

    void callAfterDelay (int delayMs, std::function<void()> function) override
    {
        juce::Timer::callAfterDelay (delayMs, std::move (function));
    }
};
} // namespace

RetryClock& RetryClock::getSystemClock()
{
    // Made on the first call; every caller then shares this one instance.
    static SystemRetryClock clock;
    return clock;
}
} // namespace corvane::network
