#include "polling/PollingTimer.h"

namespace UacLib
{
PollingTimer::~PollingTimer()
{
    PollingClock::unsubscribe (this);
}

void PollingTimer::start()
{
    running = true;
    PollingClock::subscribe (this);
}

void PollingTimer::stop()
{
    running = false;
    PollingClock::unsubscribe (this);
}

void PollingTimer::addListener (Listener* listener)
{
    if (listener == nullptr || listeners.contains (listener))
        return;

    listeners.add (listener);

    if (listeners.size() == 1 && running)
        PollingClock::subscribe (this);
}

void PollingTimer::removeListener (Listener* listener)
{
    listeners.remove (listener);

    if (listeners.isEmpty())
        PollingClock::unsubscribe (this);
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
    {
        // JUCE's listener loop parks its iterator's address in the list and takes it back when the
        // loop ends (unless a callback deleted the list); g++ 12 cannot follow that and reports a
        // dangling store where the loop ends the function.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
        listeners.call ([] (Listener& l) { l.pollingTimerCallback(); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}
} // namespace UacLib
