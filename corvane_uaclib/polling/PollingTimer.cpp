#include "polling/PollingTimer.h"

namespace UacLib
{
PollingTimer::~PollingTimer()
{
    stopTimer();
}

void PollingTimer::start()
{
    running = true;
    startTimer (intervalMs);
}

void PollingTimer::stop()
{
    running = false;
    stopTimer();
}

void PollingTimer::addListener (Listener* listener)
{
    if (listener == nullptr || listeners.contains (listener))
        return;

    listeners.add (listener);

    if (listeners.size() == 1 && running)
        startTimer (intervalMs);
}

void PollingTimer::removeListener (Listener* listener)
{
    listeners.remove (listener);

    if (listeners.isEmpty())
        stopTimer();
}

void PollingTimer::addStateSynchroniser (std::function<void()> function)
{
    stateSynchroniser = std::move (function);
}

void PollingTimer::timerCallback()
{
    if (stateSynchroniser)
        stateSynchroniser();

    if ((tickCount++ % 2) == 0)
        listeners.call ([] (Listener& l) { l.pollingTimerCallback(); });
}
} // namespace UacLib
