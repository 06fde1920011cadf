/*
 * Starts a profile import, which here only logs the call with the file's full path. It then logs
 * why the import is ignored when there is no window manager or the device tree is invalid. The
 * stored network controller is not used in this file.
 */
#include "ProfileImportDialogueManager.h"

#include "PanelPlaceholder.h"

ProfileImportDialogueManager::ProfileImportDialogueManager (corvane::network::NetworkController& controller)
    : networkController (controller)
{
}

ProfileImportDialogueManager::~ProfileImportDialogueManager() = default;

void ProfileImportDialogueManager::launchImportWorkflow (WindowManager* windowManager, juce::ValueTree& device,
                                                         std::shared_ptr<shared::ValueModelService>,
                                                         const juce::File& file)
{
    PanelPlaceholder::log ("ProfileImportDialogueManager::launchImportWorkflow", file.getFullPathName());

    // The window manager is checked before the device, so a call that lacks both logs only the
    // first reason.
    if (windowManager == nullptr)
        PanelPlaceholder::log ("ProfileImportDialogueManager: no window manager, import ignored:",
                               file.getFullPathName());
    else if (!device.isValid())
        PanelPlaceholder::log ("ProfileImportDialogueManager: no device, import ignored:", file.getFullPathName());
}
