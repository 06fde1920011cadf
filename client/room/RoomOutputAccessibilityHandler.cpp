/*
 * Gives screen readers a button role for a room speaker button, with press and toggle both
 * triggering its click. It builds the title, description and help from the button's setup mode and
 * its selected, muted and soloed state each time they are asked for.
 */
#include "RoomOutputAccessibilityHandler.h"

#include "RoomOutputButton.h"

RoomOutputAccessibilityHandler::RoomOutputAccessibilityHandler (RoomOutputButton& buttonToDescribe)
    : juce::AccessibilityHandler (buttonToDescribe, juce::AccessibilityRole::button,
                                  getAccessibilityActions (buttonToDescribe))
    , button (buttonToDescribe)
{
}

juce::AccessibilityActions RoomOutputAccessibilityHandler::getAccessibilityActions (RoomOutputButton& button)
{
    // Both actions share one lambda holding the button by reference.
    const auto click = [&button] { button.triggerClick(); };
    return juce::AccessibilityActions()
        .addAction (juce::AccessibilityActionType::press, click)
        .addAction (juce::AccessibilityActionType::toggle, click);
}

juce::String RoomOutputAccessibilityHandler::getTitle() const
{
    auto title = button.getTitle();

    if (title.isEmpty())
        title = button.getButtonText();

    // "Selected" is announced only while the setup panel shows, because only then does a click
    // select.
    if (button.getIsSetupPanelVisible() && button.getSelectedState())
        title << ", selected";

    // Mute takes precedence, so an output both muted and soloed reads as "name, muted".
    if (button.getMutedState())
        title << ", muted";
    else if (button.getSoloedState())
        title << ", soloed";

    return title;
}

juce::String RoomOutputAccessibilityHandler::getDescription() const
{
    return button.getIsSetupPanelVisible() ? "Select" : "Mute / Solo";
}

juce::String RoomOutputAccessibilityHandler::getHelp() const
{
    return button.getIsSetupPanelVisible()
               ? "Select this button to show setup options for this output"
               : "Select this button to toggle mute or SHIFT + ENTER to toggle solo for this output";
}
