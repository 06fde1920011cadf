#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
/** Mouse events made up for widget tests, carrying the given modifiers, as if from the main
    mouse at a position of the component. */
juce::MouseEvent makeMouseEvent (juce::Component&, juce::Point<float> position, juce::ModifierKeys = {});

/** The user picks the entry of a combo box that reads `text`, as a click in its menu does;
    false when it lists none such. */
bool pickItem (juce::ComboBox&, const juce::String& text);

/** The first direct child of the parent that is a ComponentType, or null. */
template <typename ComponentType> ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ComponentType*> (child))
            return found;

    return nullptr;
}

} // namespace corvane::test
