#include "polling/PollingClock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace UacLib
{
/** What makes the ticks: a kernel timer watched by the message thread's event loop, or a
    juce::Timer when no kernel timer could be made. Exists while anything subscribes. */
class PollingClock::Source : private juce::Timer
{
public:
    explicit Source (PollingClock& clockToTick)
        : clock (clockToTick)
        , descriptor (timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (descriptor >= 0 && arm())
        {
            // The event loop collects the ready descriptors of a round before it calls any of
            // them, so an expiry can still be delivered after an earlier callback of the same
            // round (a failed device stopped) has taken the last subscriber and this source away:
            // the callback reaches the source only while it exists.
            juce::LinuxEventLoop::registerFdCallback (descriptor,
                                                      [source = std::weak_ptr<Source*> (self)] (int)
                                                      {
                                                          if (const auto alive = source.lock())
                                                              (*alive)->expired();
                                                      });
            return;
        }

        logFallbackOnce (errno);

        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = -1;
        startTimer (intervalMs);
    }

    ~Source() override
    {
        stopTimer();

        if (descriptor >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (descriptor);
            ::close (descriptor);
        }
    }

private:
    bool arm()
    {
        itimerspec period{};
        period.it_interval.tv_nsec = intervalMs * 1000000L;
        period.it_value = period.it_interval;
        return timerfd_settime (descriptor, 0, &period, nullptr) == 0;
    }

    void expired()
    {
        // The count of expiries is read and dropped: one tick however many have passed.
        uint64_t expiries = 0;

        if (::read (descriptor, &expiries, sizeof (expiries)) != (ssize_t) sizeof (expiries))
            return;

        clock.tick();
    }

    void timerCallback() override { clock.tick(); }

    static void logFallbackOnce (int error)
    {
        static bool logged = false;

        if (!std::exchange (logged, true))
            juce::Logger::writeToLog ("Device polling: no kernel timer (" + juce::String (std::strerror (error)) +
                                      "), polling on a message-thread timer");
    }

    PollingClock& clock;
    int descriptor = -1;
    const std::shared_ptr<Source*> self = std::make_shared<Source*> (this); ///< gone with the source
};

std::unique_ptr<PollingClock>& PollingClock::instance()
{
    static std::unique_ptr<PollingClock> clock;
    return clock;
}

void PollingClock::subscribe (Subscriber* subscriber)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (subscriber == nullptr || isSubscribed (subscriber))
        return;

    auto& clock = instance();

    if (clock == nullptr)
    {
        clock.reset (new PollingClock());
        clock->source = std::make_unique<Source> (*clock);
    }

    clock->subscribers.push_back (subscriber);
}

void PollingClock::unsubscribe (Subscriber* subscriber)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& clock = instance();

    if (clock == nullptr)
        return;

    auto& list = clock->subscribers;
    list.erase (std::remove (list.begin(), list.end(), subscriber), list.end());

    // The source goes with the last subscriber; a tick being delivered holds the clock.
    if (list.empty() && !clock->ticking)
        clock.reset();
}

bool PollingClock::isSubscribed (const Subscriber* subscriber)
{
    const auto& clock = instance();
    return clock != nullptr &&
           std::find (clock->subscribers.begin(), clock->subscribers.end(), subscriber) != clock->subscribers.end();
}

void PollingClock::tick()
{
    // A tick may subscribe or unsubscribe pollers (a device going away with its poller): each
    // one is called only while it is still subscribed, and the clock outlives the loop.
    // A subscriber that runs the message loop (a modal wait) lets no tick in on top of its own.
    if (ticking)
        return;

    {
        const juce::ScopedValueSetter<bool> delivery (ticking, true);

        // The copy reuses the storage of the last tick's, so a tick allocates nothing.
        delivering.assign (subscribers.begin(), subscribers.end());

        for (auto* subscriber : delivering)
            if (std::find (subscribers.begin(), subscribers.end(), subscriber) != subscribers.end())
                subscriber->pollingClockTick();
    }

    if (subscribers.empty())
        instance().reset();
}
} // namespace UacLib
