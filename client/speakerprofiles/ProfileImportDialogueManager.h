#pragma once

#include "ProfileOperationWatcher.h"
#include "ProfileOverwriteDialogueComponent.h"
#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "messages/CommandMessage.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "values/ValueModelService.h"
#include "windows/AlertWindowManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WindowManager;

/** Imports a profile file (".kvt") into the current device: the file choice, the check that it
    holds a device state, the choice between a new profile and overwriting one, the name, an offer
    to save unsaved changes first, and the import command (9) to the device's service, sent
    through the peer controller. The service reads the file and reports the result itself.
    Message thread only; one workflow at a time, each launch taking over. */
class ProfileImportDialogueManager
{
public:
    /** What the naming alert settled. */
    struct ImportSettings
    {
        bool createNew = false;
        juce::String name;
        juce::int64 nodeUid = 0; ///< the `uid` of the `Node` holding the device
        int deviceKey = 0;       ///< the `key` of the `Device`
        juce::File file;
        juce::ValueTree state; ///< the device's `State`
    };

    /** The name a profile gets when none is given. */
    static constexpr const char* defaultProfileName = "NEW PROFILE";

    /** Commands go out through `controller`; `deviceClient` hands the save wait's first record
        over ahead of the save command. */
    ProfileImportDialogueManager (corvane::network::NetworkController& controller,
                                  shared::NetworkDeviceClient& deviceClient);
    ~ProfileImportDialogueManager();

    /** Starts the import of the file (a chooser first when it is empty) into the device. Does
        nothing when there is no window manager or the device tree is invalid. */
    void launchImportWorkflow (WindowManager* windowManager, juce::ValueTree& device,
                               std::shared_ptr<shared::ValueModelService> service, const juce::File& file);

    /** True when the file holds `Devices` > `Device` > `State`; otherwise sets the invalid-file
        alert's title and message. */
    static bool isProfileValid (const juce::File& file, juce::String& title, juce::String& message);

    /** The number of profiles of the state with a non-empty name. */
    static int getNumProfiles (const juce::ValueTree& state);

    /** How long a save before the import is awaited (tests shorten it). */
    void setSaveTimeout (int milliseconds) noexcept { saveTimeoutMs = milliseconds; }

    /** The settings of the current import. */
    const ImportSettings& getImportSettings() const noexcept { return settings; }

private:
    void showNamingAlert (const juce::File& file);
    void namingAnswered (int result, juce::String name, const juce::File& file);
    void saveFirst();
    void beginProfileImport();
    void showProfileOverrideDialogue();
    void showConfirmation (int index, const juce::String& selectedName, const juce::String& newName);
    void send (shared::messages::CommandMessage<106>& command);

    AlertWindowManager::Callback guarded (std::function<void (ProfileImportDialogueManager&, int, juce::String)> f);

    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<ProfileOverwriteDialogueComponent> overwriteDialogue;
    WindowManager* windowManager = nullptr;
    AlertWindowManager* alertManager = nullptr;
    std::unique_ptr<shared::ui::ProfileNameTextEditorFilter> nameFilter;
    shared::messages::CommandMessage<106> pendingCommand;
    juce::ValueTree deviceTree;
    std::shared_ptr<shared::ValueModelService> valueModelService;
    corvane::network::NetworkController& networkController;
    shared::NetworkDeviceClient& client;
    std::unique_ptr<ProfileOperationWatcher> saveWatch;
    ImportSettings settings;
    int saveTimeoutMs = ProfileOperationWatcher::defaultTimeoutMs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProfileImportDialogueManager)
    JUCE_DECLARE_NON_COPYABLE (ProfileImportDialogueManager)
};
