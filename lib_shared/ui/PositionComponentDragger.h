#pragma once

#include "ui/PositionConstrainer.h"

namespace shared::ui
{
/** Drags a component by the mouse while an optional constrainer keeps its centre inside a
    rectangle (the EQ curve's band handles). */
class PositionComponentDragger
{
public:
    /** Remembers where the mouse went down on the component; call from mouseDown. */
    void startDraggingComponent (juce::Component* component, const juce::MouseEvent& event);

    /** Moves the component with the mouse; call from mouseDrag. The constrainer may be null. */
    void dragComponent (juce::Component* component, const juce::MouseEvent& event, PositionConstrainer* constrainer);

private:
    juce::Point<int> mouseDownWithinTarget;
};
} // namespace shared::ui
