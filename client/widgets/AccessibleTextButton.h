#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that Return and Space click, and that screen readers see as a button, a radio
    button in a radio group, or (with accessibleToggle set, or when it toggles) a toggle whose
    value reads "On" or "Off". */
class AccessibleTextButton : public juce::TextButton
{
public:
    class ButtonAccessibilityHandler;

    explicit AccessibleTextButton (const juce::String& name);

    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Makes screen readers report the button as a toggle even when JUCE would not. */
    bool accessibleToggle = false;
};
