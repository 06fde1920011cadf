#pragma once

#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ProfilesPanel;

/** One speaker-profile tile of the profiles panel. Not drawn yet: it paints the panel
    placeholder with the profile's name, logs its clicks, and tells screen readers whether its
    profile is the device's current one through its own handler. */
class ProfileComponent : public juce::Component
{
public:
    /** The `Profile` node, the device's value models, the owning panel, the command sender and
        the main window's UI-state tree. */
    ProfileComponent (const juce::ValueTree& profile, std::shared_ptr<shared::ValueModelService> models,
                      ProfilesPanel& panel, std::function<void (int, const juce::var&)> sender,
                      juce::ValueTree uiState);
    ~ProfileComponent() override;

    /** A click with those modifiers: ctrl opens the tile's menu; otherwise a valid profile is
        selected and an invalid one asks first. */
    void triggerClick (const juce::ModifierKeys& modifiers);

    /** Whether this tile's profile is the device's current profile (`CurProfile`). */
    bool getActiveStatus() const;

    /** The slot (`index`) of the tile's profile. */
    int getKey() const;

    /** The profile's "profileValid" flag. */
    bool isValid() const;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;

private:
    juce::ValueTree profile;
    std::shared_ptr<shared::ValueModelService> models;
    ProfilesPanel& panel;
    std::function<void (int, const juce::var&)> sender;
    juce::ValueTree uiState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileComponent)
};
