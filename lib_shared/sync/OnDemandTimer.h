#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace shared
{
/** A periodic callback on a thread of its own that ticks only while there is work: arm() asks for
    the next tick, which comes at the next point of a fixed grid (start time plus whole periods),
    and each tick disarms the timer before it calls back. With nothing armed the thread sleeps
    without a time-out, so an idle program is not woken for it.

    A caller arms after it has stored its work: an arm() made while a tick runs its callback
    gives one more tick, so no work waits for a later arm(). */
class OnDemandTimer : private juce::Thread
{
public:
    /** `tick` runs on the timer's thread, never two at once. */
    OnDemandTimer (const juce::String& name, int periodMs, std::function<void()> tick);

    /** Stops the thread, waiting for a running tick. */
    ~OnDemandTimer() override;

    /** Asks for a tick at the next grid point; cheap when one is already asked for. */
    void arm();

private:
    void run() override;

    using Clock = std::chrono::steady_clock;

    const std::chrono::milliseconds period;
    const std::function<void()> tick;
    const Clock::time_point origin;

    std::mutex mutex;
    std::condition_variable wakeUp;
    bool armed = false;    ///< guarded by mutex
    bool stopping = false; ///< guarded by mutex

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnDemandTimer)
};
} // namespace shared
