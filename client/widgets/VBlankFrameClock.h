#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

/** Calls a frame function a fixed number of times a second for animations, riding on the
    refresh tick of the windows that show the components attached to it. Every window already runs
    that tick (JUCE paints its deferred repaints on it): frames taken from it cost no wake-up of
    their own, and what a frame repaints is painted in the same pass. The tick comes faster than
    the frames (100 Hz on a display that reports no rate), so a frame runs on the first tick at
    which its time has come, and the frames keep their rate on average.
    While no attached component is on a window (tests, components not yet shown) a timer of the
    clock's own runs the frames instead. A component taken off a window without being told
    (its window removed from the desktop) simply gets no frames until it shows again.
    Message thread. */
class VBlankFrameClock : private juce::Timer, private juce::ComponentListener
{
public:
    /** Calls `onFrame` `framesPerSecond` times a second while running. */
    VBlankFrameClock (int framesPerSecond, std::function<void()> onFrame);
    ~VBlankFrameClock() override;

    /** Follows the window of `component`: its refresh then runs the frames. The component must
        stay alive until it is detached or deleted (a deleted component detaches itself). */
    void attach (juce::Component& component);
    void detach (juce::Component& component);
    int getNumAttached() const noexcept { return (int) attachments.size(); }

    /** Starts the frames; the first runs on the next tick. */
    void start();
    void stop();
    bool isRunning() const noexcept { return running; }

    /** Whether the frames ride on a window's refresh (else on the clock's own timer). */
    bool isOnWindowRefresh() const noexcept { return running && !isTimerRunning(); }

    /** A window's refresh tick: runs a frame when its time has come. Public, so that ticks can
        be stepped without a window. */
    void refreshTick (double nowMs);

private:
    struct Attachment;

    void timerCallback() override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void updateSource();
    void runFrame (double nowMs);

    const double periodMs;
    std::function<void()> onFrame;
    std::map<juce::Component*, std::unique_ptr<Attachment>> attachments;
    bool running = false;
    double dueMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VBlankFrameClock)
};
