/*
 * Clamps a centre point into a stored rectangle, edges included, and can place a component there;
 * with constraints (0,0,100,50), the point (120,-5) becomes (100,0).
 */
#include "ui/PositionConstrainer.h"

namespace shared::ui
{
juce::Point<int> PositionConstrainer::constrain (juce::Point<int> centre) const noexcept
{
    return {juce::jlimit (constraints.getX(), constraints.getRight(), centre.x),
            juce::jlimit (constraints.getY(), constraints.getBottom(), centre.y)};
}

void PositionConstrainer::setCentrePositionForComponnent (juce::Component* component, juce::Point<int> centre) const
{
    if (component != nullptr)
        component->setCentrePosition (constrain (centre));
}
} // namespace shared::ui
