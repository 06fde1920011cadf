#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
/** Mouse events made up for widget tests, carrying the given modifiers, as if from the main
    mouse at a position of the component. */
juce::MouseEvent makeMouseEvent (juce::Component&, juce::Point<float> position, juce::ModifierKeys = {});

} // namespace corvane::test
