#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shared::ui
{
/** Keeps a component's centre inside a rectangle (both edges reachable). */
class PositionConstrainer
{
public:
    /** Sets the rectangle the centre must stay in. */
    void setConstraints (juce::Rectangle<int> newConstraints) { constraints = newConstraints; }

    /** The rectangle the centre must stay in; empty until set. */
    juce::Rectangle<int> getConstraints() const noexcept { return constraints; }

    /** The point clamped into the rectangle. */
    juce::Point<int> constrain (juce::Point<int> centre) const noexcept;

    /** Centres the component at the point clamped into the rectangle. */
    void setCentrePositionForComponnent (juce::Component* component, juce::Point<int> centre) const;

private:
    juce::Rectangle<int> constraints;
};
} // namespace shared::ui
