#pragma once

#include "ProfileComponent.h"
#include "ProfileComponentContainer.h"
#include "devices/NetworkDeviceClient.h"
#include "parameters/PropertyListener.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "values/ValueModelService.h"
#include "widgets/ExtendedDrawableButton.h"
#include "windows/AlertWindowManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ProfileOperationWatcher;

/** The "SPEAKER PROFILES" panel: one tile per profile slot of the device, in a fixed list for the
    first four positions and a scrolled list for the rest. It selects, creates, saves and reorders
    profiles, guards the active profile's unsaved edits when the user switches, creates or quits,
    and publishes on the main window's UI-state tree whether the device's list is full. Commands
    go through the sender the content panel hands it; a command whose result a next step needs is
    followed by a wait for the device's report that the profile operation has finished.
    Message thread. */
class ProfilesPanel : public juce::GroupComponent,
                      public juce::DragAndDropContainer,
                      public juce::DragAndDropTarget,
                      public juce::ValueTree::Listener
{
public:
    /** Sends a device command (id, argument) to the current device. */
    using CommandSender = std::function<void (int, const juce::var&)>;

    /** The device commands of the panel and its tiles. */
    static constexpr int newProfileCommand = 2;
    static constexpr int saveProfileCommand = 4;
    static constexpr int saveToNewProfileCommand = 5;
    static constexpr int deleteProfileCommand = 6;
    static constexpr int duplicateProfileCommand = 7;
    static constexpr int exportProfileCommand = 12;

    /** The name a profile gets when the user leaves the name empty. */
    static constexpr const char* defaultProfileName = "NEW PROFILE";

    /** The main window's UI-state tree. */
    explicit ProfilesPanel (juce::ValueTree uiState);
    ~ProfilesPanel() override;

    /** Binds the panel to the device's `Profiles` node (an invalid tree when there is none);
        `commands` is not used; the sender is kept for the profile commands. */
    void setModel (juce::ValueTree profiles, juce::ValueTree commands,
                   std::shared_ptr<shared::ValueModelService> models, CommandSender sender);

    /** The client's device mirror, through which a profile operation's wait sends the device's
        "profileMgrDone" ahead of the command, and how long the wait lasts; without one the running
        application's mirror is used. */
    void setDeviceClient (shared::NetworkDeviceClient* client, int timeoutMs = 10000);

    /** Called when the application is asked to quit: quits, asking first about unsaved edits. */
    void handleAppClosureRequest();

    // What the tiles call.
    void profileMouseDrag (ProfileComponent* tile);
    void profileMouseUp (ProfileComponent* tile);
    void handleProfileMove (ProfileComponent* source, ProfileComponent* target);
    void profileUpdated (ProfileComponent* tile);
    void update();
    ProfileComponent* getProfileComponentWithPosition (int position) const;
    void sendCommand (int commandId, const juce::var& argument);

    /** Selects the tile's profile, asking first when the active one has unsaved edits. */
    void selectProfile (ProfileComponent* tile);

    int getMaxNumProfiles() const noexcept { return maxNumProfiles; }
    ProfileComponent* getActiveProfile() const noexcept { return activeProfile; }
    const std::vector<std::unique_ptr<ProfileComponent>>& getTiles() const noexcept { return tiles; }
    ProfileComponent* getTileWithKey (int key) const;
    ExtendedDrawableButton& getAddButton() noexcept { return *addButton; }
    ExtendedDrawableButton& getImportButton() noexcept { return *importButton; }
    ProfileComponentContainer& getFixedContainer() noexcept { return fixedContainer; }
    ProfileComponentContainer& getUserContainer() noexcept { return userContainer; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    AlertWindowManager& getAlertWindowManager() noexcept { return *alertWindowManager; }
    bool hasPendingOperation() const noexcept { return pendingOperation != nullptr; }

    /** Shades the add and import icons for the theme's background. */
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** The gap between the fixed and the scrolled list, and the rows of the lists. */
    static constexpr int listGap = 28;
    static constexpr int rowHeight = ProfileComponent::height;

private:
    void configMaxNumProfiles (const std::shared_ptr<shared::ValueModelService>& models);
    void handleNumActiveProfilesChange();
    void refreshContainers();
    void setContainer (ProfileComponent* tile);
    void setActiveProfile (int key);
    void selectKey (int key);
    juce::ValueTree findParam (const juce::String& name) const;

    void createProfile();
    void showSwitchDialog (int clickedKey, const juce::String& clickedName);
    void showNamingDialog (std::function<void (const juce::String&)> onSave, std::function<void()> onCancel = {});
    void showCreateDialog (const juce::String& name);
    void showQuitDialog();
    bool isListFull() const;

    /** Sends the command after arming a wait for the device's report that the profile operation
        has finished; `then` runs once with true on the report, or with false after the time-out.
        A later operation replaces the wait of an earlier one, whose `then` never runs. */
    void runProfileOperation (int commandId, const juce::var& argument, std::function<void (bool)> then);

    int maxNumProfiles = 32;
    juce::ValueTree profilesTree;
    std::unique_ptr<ProfileOperationWatcher> pendingOperation;
    shared::NetworkDeviceClient* deviceClient = nullptr;
    int operationTimeoutMs = 10000;
    std::vector<std::unique_ptr<ProfileComponent>> tiles;
    ProfileComponent* draggedProfile = nullptr;
    std::unique_ptr<ExtendedDrawableButton> addButton, importButton;
    ProfileComponent* activeProfile = nullptr;
    std::unique_ptr<AlertWindowManager> alertWindowManager;
    std::unique_ptr<shared::PropertyListener> currentProfileListener;
    std::unique_ptr<shared::ui::ProfileNameTextEditorFilter> nameFilter;
    CommandSender commandSender;
    ProfileComponentContainer userContainer;
    juce::Viewport viewport;
    ProfileComponentContainer fixedContainer;
    std::unique_ptr<shared::PropertyListener> unsavedChangesListener;
    std::vector<std::unique_ptr<shared::PropertyListener>> validListeners;
    juce::ValueTree uiState;
    bool hasUnsavedChanges = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfilesPanel)
};
