#pragma once

#include "polling/PollingClock.h"

namespace UacLib
{
/** A message-thread timer that ticks from the shared polling clock: juce::Timer's calls, with the
    period rounded to a whole number of clock ticks (at least one). A device whose own timer runs
    on the clock adds no kernel timer, no timer thread and no wake-up of the message thread of
    its own to the pollers'. Missed ticks are not made up. Message thread only. */
class PollingClockTimer : private PollingClock::Subscriber
{
public:
    PollingClockTimer() = default;

    /** Stops the timer. */
    ~PollingClockTimer() override;

    /** Called every period while the timer runs. */
    virtual void timerCallback() = 0;

    /** Starts the timer, or restarts its period when it runs already. */
    void startTimer (int intervalMs);

    /** Stops the timer; a callback that is running finishes. */
    void stopTimer();

    bool isTimerRunning() const { return PollingClock::isSubscribed (this); }

    /** The period in milliseconds: whole clock ticks. */
    int getTimerInterval() const { return ticksPerCallback * PollingClock::intervalMs; }

private:
    void pollingClockTick() override;

    int ticksPerCallback = 1;
    int ticksSinceCallback = 0;

    PollingClockTimer (const PollingClockTimer&) = delete;
    PollingClockTimer& operator= (const PollingClockTimer&) = delete;
};
} // namespace UacLib
