#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RoomOutputButton;

/** The screen reader's view of a speaker button of the room view: its output's name with the
    selected, muted or soloed state, and what a click does in the current mode. */
class RoomOutputAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit RoomOutputAccessibilityHandler (RoomOutputButton& button);

    juce::String getTitle() const override;
    juce::String getDescription() const override;
    juce::String getHelp() const override;

private:
    static juce::AccessibilityActions getAccessibilityActions (RoomOutputButton& button);

    RoomOutputButton& button;
};
