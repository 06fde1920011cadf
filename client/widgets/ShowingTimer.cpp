/*
 * Runs a callback on a timer only while a component is on screen. The movement watcher's peer and
 * visibility callbacks call update, which starts or stops the timer from isOnScreen, and each tick
 * checks again before calling onTick.
 */
#include "ShowingTimer.h"

ShowingTimer::ShowingTimer (juce::Component& toWatch, int interval, std::function<void()> tick)
    : juce::ComponentMovementWatcher (&toWatch)
    , watched (toWatch)
    , intervalMs (interval)
    , onTick (std::move (tick))
{
    update();
}

ShowingTimer::~ShowingTimer()
{
    stopTimer();
}

bool ShowingTimer::isOnScreen (const juce::Component& component)
{
    // Walks up to the outermost parent; a hidden component at any level ends the walk with false,
    // as a visible child of a hidden page does.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;

        if (c->getParentComponent() == nullptr)
            return c->isOnDesktop();
    }

    return false;
}

void ShowingTimer::update()
{
    if (!isOnScreen (watched))
        stopTimer();
    else if (!isTimerRunning())
        startTimer (intervalMs);
}

void ShowingTimer::timerCallback()
{
    // A window taken off the desktop tells its children nothing: its first tick finds out.
    if (!isOnScreen (watched))
    {
        stopTimer();
        return;
    }

    if (onTick)
        onTick();
}
