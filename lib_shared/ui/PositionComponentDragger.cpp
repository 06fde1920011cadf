/*
 * Moves a component so the point where the mouse went down on it stays under the mouse, then lets
 * an optional constrainer clamp the new centre. startDraggingComponent must run on mouse-down
 * before dragComponent runs on each drag, because each drag is measured against the stored down
 * position.
 */
#include "ui/PositionComponentDragger.h"

namespace shared::ui
{
void PositionComponentDragger::startDraggingComponent (juce::Component* component, const juce::MouseEvent& event)
{
    if (component != nullptr)
        mouseDownWithinTarget = event.getEventRelativeTo (component).getMouseDownPosition();
}

void PositionComponentDragger::dragComponent (juce::Component* component, const juce::MouseEvent& event,
                                              PositionConstrainer* constrainer)
{
    if (component == nullptr)
        return;

    const auto mouse = component->isOnDesktop()
                           ? component->getLocalPoint (nullptr, event.source.getScreenPosition()).roundToInt()
                           : event.getEventRelativeTo (component).getPosition();
    // Example: the mouse went down at (5,5) in a 20 by 20 component at (100,100) and is now at
    // (8,6). The delta is (3,1) and the centre becomes (113,111). After the move the mouse is back
    // at (5,5) within the component.
    const auto delta = mouse - mouseDownWithinTarget;

    juce::Point<int> centre (component->getX() + delta.x + component->getWidth() / 2,
                             component->getY() + delta.y + component->getHeight() / 2);

    if (constrainer != nullptr)
        centre = constrainer->constrain (centre);

    component->setCentrePosition (centre);
}
} // namespace shared::ui
