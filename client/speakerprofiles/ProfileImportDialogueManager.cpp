/*
 * Runs a profile import as a chain of asynchronous dialogues. It picks a file if none was given,
 * checks that the file holds a device state, and asks for a name and whether to create or
 * overwrite. It offers to save unsaved changes first and, for an overwrite, asks for a slot and a
 * confirmation. Each answer arrives in a callback wrapped by guarded or a weak reference, so a
 * manager destroyed meanwhile ends the chain. The choices sit in settings, and the last step sends
 * pendingCommand to the device's node.
 */
#include "ProfileImportDialogueManager.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "profiles/ProfileImportHandler.h"
#include "profiles/ProfileSerDes.h"
#include "windows/FileDialogs.h"
#include "windows/WindowIDs.h"
#include "windows/WindowManager.h"

namespace
{
namespace IDs = shared::IDs;
using Buttons = std::vector<VexaAlertWindow::ButtonDetails>;

constexpr int importCommand = 9;
constexpr int saveCommand = 4;
// Size in pixels of the slot-choosing overwrite dialogue.
constexpr int overwriteWidth = 750, overwriteHeight = 500;

juce::ValueTree profilesOf (const juce::ValueTree& state)
{
    return state.getChildWithName (IDs::Profiles);
}

juce::ValueTree profilesParam (const juce::ValueTree& state, const juce::String& name)
{
    auto profiles = profilesOf (state);
    return shared::ValueTreeHelpers::getParameter (profiles, name, true);
}
} // namespace

ProfileImportDialogueManager::ProfileImportDialogueManager (corvane::network::NetworkController& controller,
                                                            shared::NetworkDeviceClient& deviceClient)
    : networkController (controller)
    , client (deviceClient)
{
    // The id and an empty value are set at construction; beginProfileImport refills both for each
    // import.
    pendingCommand.commandId = importCommand;
    pendingCommand.value = juce::Array<juce::var>();
}

ProfileImportDialogueManager::~ProfileImportDialogueManager() = default;

AlertWindowManager::Callback
ProfileImportDialogueManager::guarded (std::function<void (ProfileImportDialogueManager&, int, juce::String)> f)
{
    // An answer that arrives after this manager is gone is dropped.
    return [weak = juce::WeakReference<ProfileImportDialogueManager> (this), f = std::move (f)] (int result,
                                                                                                 juce::String text)
    {
        if (auto* self = weak.get())
            f (*self, result, std::move (text));
    };
}

void ProfileImportDialogueManager::launchImportWorkflow (WindowManager* windowManagerToUse, juce::ValueTree& device,
                                                         std::shared_ptr<shared::ValueModelService> service,
                                                         const juce::File& file)
{
    // The import needs both a window manager and a device; the log says which one was missing.
    if (windowManagerToUse == nullptr || !device.isValid())
    {
        juce::Logger::writeToLog ("Profile import ignored: " +
                                  juce::String (windowManagerToUse == nullptr ? "no window" : "no device"));
        return;
    }

    // A new import ends a save wait of an earlier one.
    saveWatch.reset();
    // Kept so the file chooser's callback can start this method again with the same window
    // manager, device and models.
    windowManager = windowManagerToUse;
    deviceTree = device;
    valueModelService = std::move (service);
    // The name filter is rebuilt for each import from this device's Profiles node.
    nameFilter = std::make_unique<shared::ui::ProfileNameTextEditorFilter> (
        profilesOf (deviceTree.getChildWithName (IDs::State)), valueModelService);

    // An empty path means no file was given. The chooser's callback calls this method again with
    // the chosen file; an empty choice ends the import.
    if (file.getFullPathName().isEmpty())
    {
        FileDialogs::Request request{"PROFILE IMPORT", juce::File(), "*.kvt"};
        request.parent = windowManager->getWindowWithID (Window::IDs::MainWindow);
        FileDialogs::get().chooseFileToOpen (
            fileChooser, request,
            [weak = juce::WeakReference<ProfileImportDialogueManager> (this)] (const juce::File& chosen)
            {
                auto* self = weak.get();

                if (self != nullptr && chosen.getFullPathName().isNotEmpty())
                    self->launchImportWorkflow (self->windowManager, self->deviceTree, self->valueModelService, chosen);
            });
        return;
    }

    // The alert manager is set only once a file is at hand; showProfileOverrideDialogue checks it
    // for null.
    alertManager = &windowManager->getAlertWindowManager();
    juce::String title, message;

    if (!isProfileValid (file, title, message))
    {
        juce::Logger::writeToLog ("Profile import: not a valid profile file: " + file.getFullPathName());
        alertManager->showAlertWindow (title, message, {{"OKAY", true}}, juce::MessageBoxIconType::NoIcon,
                                       windowManager->getWindowWithID (Window::IDs::MainWindow), {});
        return;
    }

    showNamingAlert (file);
}

bool ProfileImportDialogueManager::isProfileValid (const juce::File& file, juce::String& title, juce::String& message)
{
    const auto read = shared::ProfileSerDes::deserialise (file, true, IDs::Devices);

    // A file counts as valid only when it holds a Device child that holds a State child.
    if (read.getChildWithName (IDs::Device).getChildWithName (IDs::State).isValid())
        return true;

    title = "INVALID PROFILE DATA";
    message = "The profile data is invalid. Please select a valid profile.";
    return false;
}

int ProfileImportDialogueManager::getNumProfiles (const juce::ValueTree& state)
{
    int named = 0;

    // Only Profile children with a nonempty ProfileName value count. For example, 8 slots with 3
    // named give 3.
    for (auto profile : profilesOf (state))
    {
        const auto name =
            shared::ValueTreeHelpers::getChildOfTypeAndProperty (profile, IDs::param, IDs::name, IDs::ProfileName);

        if (profile.hasType (IDs::Profile) && name[IDs::value].toString().isNotEmpty())
            ++named;
    }

    return named;
}

void ProfileImportDialogueManager::showNamingAlert (const juce::File& file)
{
    const auto uiState = windowManager->getUiStateForWindow (Window::IDs::MainWindow);
    const auto listFull = (bool) uiState.getProperty (IDs::ProfileListFull, false);
    const auto state = deviceTree.getChildWithName (IDs::State);

    // A file without a name (".kvt") offers the default name: an empty name would mark the new
    // slot unused on the device.
    auto initialName = file.getFileName().dropLastCharacters (file.getFileExtension().length());

    if (initialName.isEmpty())
        initialName = defaultProfileName;

    // Create is enabled unless the list is full, and overwrite only when a named profile exists.
    // namingAnswered reads 1 as create and 0 as cancel.
    alertManager->showAlertWindow ("NAME PROFILE", {},
                                   {{"CREATE NEW PROFILE", !listFull},
                                    {"OVERWRITE EXISTING PROFILE", getNumProfiles (state) > 0},
                                    {"CANCEL", true}},
                                   juce::MessageBoxIconType::NoIcon,
                                   windowManager->getWindowWithID (Window::IDs::MainWindow),
                                   guarded ([file] (ProfileImportDialogueManager& self, int result, juce::String name)
                                            { self.namingAnswered (result, std::move (name), file); }),
                                   initialName);

    // The filter is set on the alert just shown, so the name field is constrained as it is typed.
    alertManager->setTextFilter (nameFilter.get());
}

void ProfileImportDialogueManager::namingAnswered (int result, juce::String name, const juce::File& file)
{
    if (result == 0)
        return;

    const auto state = deviceTree.getChildWithName (IDs::State);
    // The enclosing Node carries the uid that send uses to find the device's network node.
    const auto node = shared::ValueTreeHelpers::getParentOfType (state, IDs::Node);

    if (!state.isValid() || !node.isValid())
    {
        juce::Logger::writeToLog ("Profile import ended: the device has no state inside a node");
        return;
    }

    // Names go to the device in upper case; one that the filter emptied gets the default name,
    // as an empty file name does.
    name = name.trim().toUpperCase();

    if (name.isEmpty())
        name = defaultProfileName;

    // Any answer other than 1 (create) here is the overwrite.
    settings = {result == 1, name, (juce::int64) node[IDs::uid], (int) deviceTree[IDs::key], file, state};

    const auto unsaved = (bool) profilesParam (state, IDs::unsavedChanges)[IDs::value];

    // The save prompt is skipped when there is nothing unsaved, no named profile, or no
    // active-profile param.
    if (!unsaved || getNumProfiles (state) == 0 ||
        !shared::ProfileImportHandler::getActiveProfileParam (state).isValid())
    {
        beginProfileImport();
        return;
    }

    alertManager->showAlertWindow (
        "UNSAVED CHANGES",
        "You have unsaved changes. Would you like to save the current profile before importing a new one?",
        {{"SAVE", true}, {"DISCARD", true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon,
        windowManager->getWindowWithID (Window::IDs::MainWindow),
        guarded (
            [] (ProfileImportDialogueManager& self, int answer, juce::String)
            {
                // SAVE (1) saves first, DISCARD (2) imports at once, and CANCEL ends the import.
                if (answer == 1)
                    self.saveFirst();
                else if (answer == 2)
                    self.beginProfileImport();
            }));
}

void ProfileImportDialogueManager::saveFirst()
{
    // The wait writes 0 into "profileMgrDone" ahead of the save, so the device's report of the
    // finished save is a change even when it repeats the last reported value.
    saveWatch = std::make_unique<ProfileOperationWatcher> (
        client, profilesOf (settings.state),
        [weak = juce::WeakReference<ProfileImportDialogueManager> (this)] (bool confirmed)
        {
            auto* self = weak.get();

            if (self == nullptr)
                return;

            self->saveWatch.reset();

            if (confirmed)
                self->beginProfileImport();
            else
                juce::Logger::writeToLog ("Profile import ended: the save was not confirmed");
        },
        saveTimeoutMs);

    // A device that reports no finished saves cannot confirm one, so the import ends before
    // anything is sent.
    if (!saveWatch->isWatching())
    {
        saveWatch.reset();
        juce::Logger::writeToLog ("Profile import ended: the device reports no finished saves");
        return;
    }

    shared::messages::CommandMessage<106> save;
    save.commandId = saveCommand;
    save.deviceKey = settings.deviceKey;
    save.value = juce::Array<juce::var>{0};
    send (save);
}

void ProfileImportDialogueManager::beginProfileImport()
{
    pendingCommand.commandId = importCommand;
    pendingCommand.deviceKey = settings.deviceKey;
    // The value holds the name and the file's path. Creating appends -1, where an overwrite puts
    // the chosen slot's index.
    pendingCommand.value = juce::Array<juce::var>{settings.name, settings.file.getFullPathName()};

    if (settings.createNew)
    {
        pendingCommand.value.append (-1);
        send (pendingCommand);
    }
    else
    {
        showProfileOverrideDialogue();
    }
}

void ProfileImportDialogueManager::showProfileOverrideDialogue()
{
    if (alertManager == nullptr)
        return;

    // A new dialogue is built each time, including after BACK.
    auto dialogue = std::make_unique<ProfileOverwriteDialogueComponent> (profilesOf (settings.state), valueModelService,
                                                                         settings.name);
    dialogue->setSize (overwriteWidth, overwriteHeight);
    auto* shown = dialogue.get();

    alertManager->showAlertWindow ("OVERWRITE PROFILE?", {}, {{"OK", true}, {"CANCEL", true}},
                                   juce::MessageBoxIconType::NoIcon,
                                   windowManager->getWindowWithID (Window::IDs::MainWindow),
                                   guarded (
                                       [shown] (ProfileImportDialogueManager& self, int result, juce::String)
                                       {
                                           int index = 0;
                                           juce::String selectedName, newName;

                                           // Only the dialogue shown last counts, so an OK from a
                                           // replaced one is ignored.
                                           if (result == 1 && self.overwriteDialogue.get() == shown &&
                                               self.overwriteDialogue->getDetails (index, selectedName, newName))
                                               self.showConfirmation (index, selectedName, newName);
                                       }),
                                   {}, shown);

    // Replaced only now: the request above has closed the alert that may still show the old one.
    overwriteDialogue = std::move (dialogue);
}

void ProfileImportDialogueManager::showConfirmation (int index, const juce::String& selectedName,
                                                     const juce::String& newName)
{
    alertManager->showAlertWindow (
        "CONFIRM", ProfileOverwriteDialogueComponent::getConfirmationText (selectedName, settings.name),
        {{"BACK", true}, {"CONFIRM", true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon,
        windowManager->getWindowWithID (Window::IDs::MainWindow),
        guarded (
            [index, newName] (ProfileImportDialogueManager& self, int result, juce::String)
            {
                if (result == 2)
                {
                    // Built whole here, so that any number of returns through "BACK" still sends
                    // one name and one index.
                    auto& command = self.pendingCommand;
                    command.value =
                        juce::Array<juce::var>{newName.isNotEmpty() ? newName.toUpperCase() : self.settings.name,
                                               self.settings.file.getFullPathName(), index};
                    self.send (command);
                    self.overwriteDialogue.reset();
                }
                else if (result == 1)
                {
                    self.showProfileOverrideDialogue();
                }
            }));
}

void ProfileImportDialogueManager::send (shared::messages::CommandMessage<106>& command)
{
    // The node is looked up by uid at send time; it may have left the network since the import
    // began.
    auto* node = networkController.getNodeManager().getNode (settings.nodeUid);

    if (node == nullptr)
    {
        juce::Logger::writeToLog ("Profile command " + juce::String (command.commandId) +
                                  " not sent: the device's node is unknown");
        return;
    }

    // Send errors are logged here and do not propagate out of the dialogue callbacks that call
    // this.
    try
    {
        networkController.sendMessage (command, corvane::network::NetworkController::ToConnection,
                                       node->getConnectionId());
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog ("Profile command " + juce::String (command.commandId) +
                                  " not sent: " + juce::String (error.what()));
    }
}
