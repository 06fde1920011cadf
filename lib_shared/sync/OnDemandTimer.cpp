/*
 * Runs the tick callback on its own thread, only after arm(). run sleeps until the timer is armed
 * or stopping, then waits for the next grid point of the period. It clears armed and calls tick
 * outside the lock.
 */
#include "sync/OnDemandTimer.h"

namespace shared
{
OnDemandTimer::OnDemandTimer (const juce::String& name, int periodMs, std::function<void()> tickToCall)
    : juce::Thread (name)
    , period (juce::jmax (1, periodMs))
    , tick (std::move (tickToCall))
    , origin (Clock::now())
{
    startThread (juce::Thread::Priority::high);
}

OnDemandTimer::~OnDemandTimer()
{
    {
        const std::scoped_lock lock (mutex);
        stopping = true;
    }

    wakeUp.notify_one();
    stopThread (-1);
}

void OnDemandTimer::arm()
{
    {
        const std::scoped_lock lock (mutex);

        if (armed)
            return;

        armed = true;
    }

    wakeUp.notify_one();
}

void OnDemandTimer::run()
{
    for (;;)
    {
        {
            std::unique_lock lock (mutex);
            wakeUp.wait (lock, [this] { return stopping || armed; });

            if (stopping)
                return;

            // The next grid point after now, so ticks keep the phase they had before a quiet spell.
            const auto elapsed = Clock::now() - origin;
            // Example: with a period of 10 ms and 23 ms elapsed, 23/10+1 = 3, so the tick lands at
            // origin + 30 ms.
            const auto next = origin + (elapsed / period + 1) * period;

            if (wakeUp.wait_until (lock, next, [this] { return stopping; }))
                return;

            // armed is cleared before tick runs, so an arm() made during the callback sets it
            // again and yields one more tick.
            armed = false;
        }

        tick();
    }
}
} // namespace shared
