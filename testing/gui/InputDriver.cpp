/*
 * Feeds synthetic mouse and key events straight into a top-level component's native peer, so they
 * pass through JUCE's normal dispatch. A press records the held modifiers and the button. Drags
 * and the release reuse them, so press must come before dragTo or release. Each event gets a
 * strictly increasing timestamp.
 */
#include "InputDriver.h"

namespace corvane::test
{
InputDriver::InputDriver (juce::Component& topLevelToDrive)
    : topLevel (topLevelToDrive)
{
    // The component must already be on the desktop; every event goes through its peer.
    jassert (topLevel.getPeer() != nullptr);
}

juce::ComponentPeer& InputDriver::peer() const
{
    auto* p = topLevel.getPeer();
    jassert (p != nullptr);
    return *p;
}

juce::Point<float> InputDriver::centreOf (const juce::Component& component)
{
    return component.getLocalBounds().toFloat().getCentre();
}

juce::Point<float> InputDriver::toPeer (juce::Component& target, juce::Point<float> point) const
{
    // Converts a point in the target's coordinates to the top-level component's, which the peer
    // receives.
    return topLevel.getLocalPoint (&target, point);
}

void InputDriver::send (juce::Point<float> peerPoint, juce::ModifierKeys modifiers)
{
    // Every event is later than the one before: drag delays and double-click times read it.
    time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
    // The global modifier state is set too, so code that reads it during the event sees the same
    // buttons and keys.
    juce::ModifierKeys::currentModifiers = modifiers;
    lastPoint = peerPoint;
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peerPoint, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void InputDriver::press (juce::Component& target, juce::Point<float> point, juce::ModifierKeys modifiers,
                         bool rightButton)
{
    const auto at = toPeer (target, point);
    held = modifiers.withoutMouseButtons();
    button = rightButton ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)
                         : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    send (at, held);                                  // the pointer arrives
    // A separate move first lets enter and hover handling run before the button goes down at the
    // same spot.
    send (at, held.withFlags (button.getRawFlags())); // and the button goes down
}

void InputDriver::dragTo (juce::Component& target, juce::Point<float> point, int steps)
{
    const auto to = toPeer (target, point);
    const auto start = lastPoint;

    // Steps below one count as one. For example, from (0,0) to (10,0) in 2 steps sends (5,0) then
    // (10,0), ending exactly on the target.
    for (int i = 1; i <= juce::jmax (1, steps); ++i)
        send (start + (to - start) * ((float) i / (float) juce::jmax (1, steps)),
              held.withFlags (button.getRawFlags()));
}

void InputDriver::hold (juce::RelativeTime duration)
{
    // No event is sent; the next send's timestamp carries the gap, as when holding the button
    // before moving.
    time += duration.inMilliseconds();
}

void InputDriver::release (juce::Component& target, juce::Point<float> point)
{
    // Sending the held modifiers without the button is the button-up event.
    send (toPeer (target, point), held);
    button = {};
    held = {};
    juce::ModifierKeys::currentModifiers = {};
}

void InputDriver::click (juce::Component& target, juce::ModifierKeys modifiers)
{
    click (target, centreOf (target), modifiers);
}

void InputDriver::click (juce::Component& target, juce::Point<float> point, juce::ModifierKeys modifiers)
{
    press (target, point, modifiers);
    release (target, point);
}

void InputDriver::rightClick (juce::Component& target, juce::ModifierKeys modifiers)
{
    press (target, centreOf (target), modifiers, true);
    release (target, centreOf (target));
}

void InputDriver::drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to,
                        juce::ModifierKeys modifiers)
{
    press (target, from, modifiers);
    dragTo (target, to);
    release (target, to);
}

void InputDriver::wheel (juce::Component& target, juce::Point<float> point, float deltaY, float deltaX)
{
    const auto at = toPeer (target, point);
    // A move without buttons first puts the pointer over the target, so the wheel event reaches
    // the component under it.
    send (at, {});

    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
    peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, time, details);
}

bool InputDriver::keyPress (const juce::KeyPress& key)
{
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    const auto used = peer().handleKeyPress (key);
    // Modifiers are cleared afterwards so they do not leak into later mouse events.
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

void InputDriver::type (const juce::String& text)
{
    // Each character is sent as its own code with no modifiers, one key press per character.
    for (auto character : text)
        keyPress (juce::KeyPress ((int) character, {}, character));
}
} // namespace corvane::test
