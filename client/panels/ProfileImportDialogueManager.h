#pragma once

#include "controller/NetworkController.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

class WindowManager;

/** Imports a profile file into the current device: file choice, checks, the create-or-overwrite
    choice and the command to the device, sent through the peer controller. */
class ProfileImportDialogueManager
{
public:
    explicit ProfileImportDialogueManager (corvane::network::NetworkController& controller);
    ~ProfileImportDialogueManager();

    /** Starts the import of the file (a chooser first when it is empty) into the device. Does
        nothing when there is no window manager or the device tree is invalid. */
    void launchImportWorkflow (WindowManager* windowManager, juce::ValueTree& device,
                               std::shared_ptr<shared::ValueModelService> service, const juce::File& file);

private:
    corvane::network::NetworkController& networkController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileImportDialogueManager)
};
