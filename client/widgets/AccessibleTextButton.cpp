/*
 * Makes a text button clickable with plain Return or Space and describes it to screen readers.
 * Each handler takes its role from the radio group id when it is made: a non-zero id gives a radio
 * button, zero a plain button. It always gets a press action; a toggle action and a read-only
 * "On"/"Off" value are added only when the button is toggle-like at that moment. Checkable and
 * checked state and the title are worked out afresh on every query.
 */
#include "AccessibleTextButton.h"

namespace
{
// One test decides the toggle action, the value interface and the checkable state: the
// accessibleToggle flag, or JUCE treating the button as toggleable or as toggling when clicked.
bool isToggleLike (const AccessibleTextButton& button)
{
    return button.accessibleToggle || button.isToggleable() || button.getClickingTogglesState();
}

/** The read-only "On"/"Off" value of a toggle-like button. */
class ButtonValueInterface : public juce::AccessibilityTextValueInterface
{
public:
    explicit ButtonValueInterface (AccessibleTextButton& buttonToReport)
        : button (buttonToReport)
    {
    }

    bool isReadOnly() const override { return true; }
    // Read on every query, so the value follows the toggle state without the interface being
    // rebuilt.
    juce::String getCurrentValueAsString() const override { return button.getToggleState() ? "On" : "Off"; }
    void setValueAsString (const juce::String&) override {}

private:
    AccessibleTextButton& button;
};

juce::AccessibilityActions createActions (AccessibleTextButton& button)
{
    juce::AccessibilityActions actions;
    // Both actions simply click the button, so a toggle from a screen reader flips the state
    // exactly as a mouse click does.
    actions.addAction (juce::AccessibilityActionType::press, [&button] { button.triggerClick(); });

    if (isToggleLike (button))
        actions.addAction (juce::AccessibilityActionType::toggle, [&button] { button.triggerClick(); });

    return actions;
}

juce::AccessibilityHandler::Interfaces createInterfaces (AccessibleTextButton& button)
{
    if (!isToggleLike (button))
        return {};

    // Passed as the base value-interface pointer, so the Interfaces constructor takes it as the
    // handler's value interface.
    return {std::unique_ptr<juce::AccessibilityValueInterface> (std::make_unique<ButtonValueInterface> (button))};
}
} // namespace

class AccessibleTextButton::ButtonAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ButtonAccessibilityHandler (AccessibleTextButton& buttonToWrap)
        : juce::AccessibilityHandler (buttonToWrap,
                                      buttonToWrap.getRadioGroupId() != 0 ? juce::AccessibilityRole::radioButton
                                                                          : juce::AccessibilityRole::button,
                                      createActions (buttonToWrap), createInterfaces (buttonToWrap))
        , button (buttonToWrap)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();

        // Unlike the actions and interfaces, which are fixed when the handler is made, this test
        // is repeated on every state query.
        if (isToggleLike (button))
        {
            state = state.withCheckable();

            if (button.getToggleState())
                state = state.withChecked();
        }

        return state;
    }

    juce::String getTitle() const override
    {
        const auto title = button.getTitle();
        // An explicit title wins; with an empty title, screen readers hear the visible button
        // text.
        return title.isNotEmpty() ? title : button.getButtonText();
    }

private:
    AccessibleTextButton& button;
};

AccessibleTextButton::AccessibleTextButton (const juce::String& name)
    : juce::TextButton (name)
{
}

bool AccessibleTextButton::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Mouse buttons are stripped so that a held button does not block the key, while any Shift,
    // Ctrl, Alt or Command makes the press not plain.
    const bool plain = key.getModifiers().withoutMouseButtons() == juce::ModifierKeys();

    if (isEnabled() && plain && (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey))
    {
        triggerClick();
        return true;
    }

    // Unhandled keys return false and go on to other key listeners and the parents.
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleTextButton::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibilityHandler> (*this);
}
