/*
 * Counts shared clock ticks and calls timerCallback on every ticksPerCallback-th one; subscribing
 * to the clock starts it and unsubscribing stops it.
 */
#include "polling/PollingClockTimer.h"

#include <juce_core/juce_core.h>

namespace UacLib
{
PollingClockTimer::~PollingClockTimer()
{
    stopTimer();
}

void PollingClockTimer::startTimer (int intervalMs)
{
    // Rounded to whole 5 ms ticks: 12 ms gives 2.4, so 2 ticks; 1 ms gives 0, raised to 1.
    ticksPerCallback = juce::jmax (1, juce::roundToInt ((double) intervalMs / PollingClock::intervalMs));
    ticksSinceCallback = 0;
    PollingClock::subscribe (this);
}

void PollingClockTimer::stopTimer()
{
    PollingClock::unsubscribe (this);
}

void PollingClockTimer::pollingClockTick()
{
    if (++ticksSinceCallback < ticksPerCallback)
        return;

    ticksSinceCallback = 0;
    timerCallback();
}
} // namespace UacLib
