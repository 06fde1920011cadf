#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
/** Plays a user's mouse, wheel and keyboard input into a window that is on the desktop, through
    its peer (juce::ComponentPeer::handleMouseEvent, handleMouseWheel and handleKeyPress), so
    that hit-testing, focus, drag thresholds and modifiers run as they do for a real user. Points
    are given in the target component's own coordinates. Message thread only. */
class InputDriver
{
public:
    /** Drives the peer of `topLevel`'s window; the component must be on the desktop. */
    explicit InputDriver (juce::Component& topLevel);

    /** Presses a mouse button (left unless `rightButton`) at a point of `target`. */
    void press (juce::Component& target, juce::Point<float> point, juce::ModifierKeys modifiers = {},
                bool rightButton = false);

    /** Moves the pressed mouse to a point of `target`, in `steps` even moves. */
    void dragTo (juce::Component& target, juce::Point<float> point, int steps = 8);

    /** Keeps the pressed button still for that long, as the events show it: the next event is
        stamped that much later, so a drag delay has passed for the component, and the test waits
        for nothing. */
    void hold (juce::RelativeTime duration);

    /** Releases the pressed button at a point of `target`. */
    void release (juce::Component& target, juce::Point<float> point);

    /** Press and release at the centre (or the given point) with the modifiers. */
    void click (juce::Component& target, juce::ModifierKeys modifiers = {});
    void click (juce::Component& target, juce::Point<float> point, juce::ModifierKeys modifiers = {});

    /** A click of the right button at the centre, which opens context menus. */
    void rightClick (juce::Component& target, juce::ModifierKeys modifiers = {});

    /** Press at `from`, move to `to`, release there (points of `target`). */
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to,
               juce::ModifierKeys modifiers = {});

    /** Turns the wheel over a point of `target` (deltas as JUCE reports them, ±1 per notch). */
    void wheel (juce::Component& target, juce::Point<float> point, float deltaY, float deltaX = 0.0f);

    /** Presses a key; returns whether a component used it. */
    bool keyPress (const juce::KeyPress& key);

    /** Presses one key per character. */
    void type (const juce::String& text);

    /** The centre of a component, in its own coordinates. */
    static juce::Point<float> centreOf (const juce::Component& component);

private:
    juce::Point<float> toPeer (juce::Component& target, juce::Point<float> point) const;
    void send (juce::Point<float> peerPoint, juce::ModifierKeys modifiers);
    juce::ComponentPeer& peer() const;

    juce::Component& topLevel;
    juce::ModifierKeys held;      ///< keyboard modifiers of the current press
    juce::ModifierKeys button;    ///< the mouse button held, if any
    juce::Point<float> lastPoint; ///< where the pointer is, in the peer
    juce::int64 time = 0;
};
} // namespace corvane::test
