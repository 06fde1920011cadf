/*
 * Sets every std::function callback member of each supported JUCE widget type to nullptr, so that
 * a derived widget's closures can no longer be called once the derived part is destroyed.
 */
#include "OwnCallbacks.h"

namespace OwnCallbacks
{
void clear (juce::Slider& slider)
{
    slider.onValueChange = nullptr;
    slider.onDragStart = nullptr;
    slider.onDragEnd = nullptr;
    // Text conversion functions are cleared too, since they are closures that may capture the
    // derived widget.
    slider.valueFromTextFunction = nullptr;
    slider.textFromValueFunction = nullptr;
}

void clear (juce::Button& button)
{
    button.onClick = nullptr;
    button.onStateChange = nullptr;
}

void clear (juce::ComboBox& box)
{
    box.onChange = nullptr;
}

void clear (juce::Label& label)
{
    label.onTextChange = nullptr;
    label.onEditorShow = nullptr;
    label.onEditorHide = nullptr;
}

void clear (juce::TextEditor& editor)
{
    editor.onTextChange = nullptr;
    editor.onReturnKey = nullptr;
    editor.onEscapeKey = nullptr;
    editor.onFocusLost = nullptr;
}
} // namespace OwnCallbacks
