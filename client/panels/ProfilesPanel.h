#pragma once

#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "SPEAKER PROFILES" panel: the device's speaker profiles, and the guard of the active
    profile's unsaved edits when the application quits. */
class ProfilesPanel : public juce::GroupComponent
{
public:
    /** Sends a device command (id, argument) to the current device. */
    using CommandSender = std::function<void (int, const juce::var&)>;

    /** The main window's UI-state tree. */
    explicit ProfilesPanel (juce::ValueTree uiState);
    ~ProfilesPanel() override;

    /** Called on every device update with State > Profiles, the device's CMDs node and the
        sender of the profile commands, which the panel keeps. */
    void setModel (juce::ValueTree profiles, juce::ValueTree commands,
                   std::shared_ptr<shared::ValueModelService> models, CommandSender sender);

    /** Called when the application is asked to quit: quits, asking first about unsaved edits. */
    void handleAppClosureRequest();

    void paint (juce::Graphics&) override;

private:
    juce::ValueTree uiState;
    CommandSender commandSender;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfilesPanel)
};
