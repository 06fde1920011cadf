#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace UacLib
{
/** The 5 ms clock that every device's poller ticks by: one periodic kernel timer (timerfd) that
    the message thread's event loop watches, and on each expiry the subscribed pollers in the
    order they subscribed. One wake-up of the message thread serves every device, with no timer
    thread and no posted message in between, which is most of what a 5 ms juce::Timer per device
    costs an otherwise idle service. Missed expiries are not made up, as with juce::Timer. The
    kernel timer is disarmed while nothing subscribes. Where a kernel timer cannot be had, a
    juce::Timer of the same period drives the ticks instead (logged once).

    Message thread only. */
class PollingClock
{
public:
    /** Receives the ticks while subscribed. */
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;
        virtual void pollingClockTick() = 0;
    };

    static constexpr int intervalMs = 5;

    /** Adds a subscriber once; it hears the next tick and every one after it. */
    static void subscribe (Subscriber* subscriber);

    /** Removes a subscriber; it hears no further tick, even one that is being delivered. */
    static void unsubscribe (Subscriber* subscriber);

    static bool isSubscribed (const Subscriber* subscriber);

private:
    class Source;

    void tick();

    static std::unique_ptr<PollingClock>& instance();

    std::vector<Subscriber*> subscribers;
    std::vector<Subscriber*> delivering; ///< the subscribers as the tick being delivered began
    std::unique_ptr<Source> source;
    bool ticking = false;
};
} // namespace UacLib
