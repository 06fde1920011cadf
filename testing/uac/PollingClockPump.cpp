/*
 * Turns a period into whole polling-clock ticks, counts ticks with a subscriber that exists only
 * for the call, and pumps the message loop until that many arrive before delivering what they
 * posted.
 */
#include "PollingClockPump.h"

#include "polling/PollingClock.h"
#include "testing/MessagePump.h"

#include <algorithm>

namespace corvane::test
{
namespace
{
/** Counts the clock's ticks while it exists. */
struct TickCounter : UacLib::PollingClock::Subscriber
{
    TickCounter() { UacLib::PollingClock::subscribe (this); }
    ~TickCounter() override { UacLib::PollingClock::unsubscribe (this); }

    void pollingClockTick() override { ++ticks; }

    int ticks = 0;
};
} // namespace

bool pumpPastPollingPeriod (int periodMs)
{
    constexpr auto tickMs = UacLib::PollingClock::intervalMs;
    // Rounds up to whole ticks and never goes below one: with a 10 ms interval, 25 ms gives 3
    // ticks and 0 ms gives 1.
    const auto ticks = std::max (1, (periodMs + tickMs - 1) / tickMs);
    TickCounter counter;
    return pumpUntil ([&] { return counter.ticks >= ticks; }) && pumpPosted();
}
} // namespace corvane::test
