#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A timer that runs only while a component shows on screen: the component and every parent of
    it visible and inside a window on the desktop. It starts when the component begins to show and
    stops when it stops showing (hidden, taken out of its window, its window closed or deleted), so
    an animation or a poll does not wake the message thread for a page nobody sees. A minimised
    window counts as showing: JUCE does not report its restoring. Message thread. */
class ShowingTimer : private juce::ComponentMovementWatcher, private juce::Timer
{
public:
    /** Watches `component`, which must outlive the timer, and calls `onTick` every `intervalMs`
        while it shows. */
    ShowingTimer (juce::Component& component, int intervalMs, std::function<void()> onTick);
    ~ShowingTimer() override;

    /** Whether the timer runs now. */
    bool isRunning() const noexcept { return isTimerRunning(); }

    /** The component and all its parents visible, the outermost one on the desktop. */
    static bool isOnScreen (const juce::Component& component);

private:
    void update();
    void timerCallback() override;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    juce::Component& watched;
    const int intervalMs;
    std::function<void()> onTick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShowingTimer)
};
