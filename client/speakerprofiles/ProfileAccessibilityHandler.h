#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ProfileComponent;

/** The screen reader's view of a profile tile: a radio button, checked while its profile is the
    device's current one, that press and toggle select like a plain click. */
class ProfileAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ProfileAccessibilityHandler (ProfileComponent& tile);

    juce::String getHelp() const override;
    juce::AccessibleState getCurrentState() const override;

    static constexpr const char* helpText =
        "Select this profile, or use CTRL + ENTER to display options, or SHIFT + UP/DOWN to reorder";

private:
    static juce::AccessibilityActions getAccessibilityActions (ProfileComponent& tile);

    ProfileComponent& tile;
};
