/*
 * Imports a profile file into a device's State tree in stages. importProfile checks the file and,
 * unless the target slot is already active, asks the device for a new profile or selects the slot,
 * then waits for "profileMgrDone" to turn non-zero, at which point valueTreePropertyChanged runs
 * importFromFile. importFromFile rereads and rechecks the file, transfers the importable State
 * children, the active slot's name and flags and the output channels, and when anything changed
 * waits on the same parameter again before dispatching the save command. importState chooses what
 * the next non-zero report does, and the listener is removed at each step.
 */
#include "profiles/ProfileImportHandler.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "profiles/ProfileSerDes.h"
#include "profiles/ValueTreeTransfer.h"
#include "profiles/VersionCompatibility.h"

namespace shared
{
namespace
{
// Values of importState, naming what the next non-zero report on "profileMgrDone" triggers.
constexpr int idle = 2;
constexpr int waitingToImport = 1;
constexpr int waitingToSave = 0;

// Command ids for dispatch: a new profile is sent the upper-cased name, a save is sent 0.
constexpr int newProfileCommand = 2;
constexpr int saveProfileCommand = 4;

juce::ValueTree readProfileFile (const juce::File& file)
{
    // Every read expects a Devices root, so canImportProfile and importFromFile parse the file the
    // same way.
    return ProfileSerDes::deserialise (file, true, IDs::Devices);
}

/** A `param` child of `tree` by name, direct children only. */
juce::ValueTree directParam (juce::ValueTree tree, const juce::String& name)
{
    return ValueTreeHelpers::getParameter (tree, name, false);
}

/** A `param` anywhere below `tree`, by name. */
juce::ValueTree findParam (juce::ValueTree tree, const juce::String& name)
{
    return ValueTreeHelpers::getParameter (tree, name, true);
}
} // namespace

// The "profileMgrDone" parameter is looked up once here, anywhere below Profiles; when it is
// missing, each later wait logs an error.
ProfileImportHandler::ProfileImportHandler (juce::ValueTree& state, corvane::network::NetworkController* controller,
                                            std::shared_ptr<ValueModelService> service, CommandManager* commands,
                                            const juce::String& minimumProfile,
                                            const juce::StringArray& minimumFirmware, IssueCallback callback)
    : stateTree (state)
    , profileManagerDoneParam (findParam (getProfilesVt(), IDs::ProfileManagerDone))
    , networkController (controller)
    , valueModelService (std::move (service))
    , commandManager (commands)
    , minimumProfileVersion (minimumProfile)
    , minimumFirmwareVersions (minimumFirmware)
    , onCompatibilityIssue (std::move (callback))
{
}

ProfileImportHandler::~ProfileImportHandler()
{
    // Removes this handler from the parameter's listeners so the tree cannot call back into a
    // destroyed handler.
    stopWaiting();
}

juce::ValueTree ProfileImportHandler::getProfilesVt()
{
    return stateTree.getChildWithName (IDs::Profiles);
}

void ProfileImportHandler::report (importExport::COMPATIBILITY_ISSUE_TYPE issue)
{
    if (onCompatibilityIssue)
        onCompatibilityIssue (issue);
}

void ProfileImportHandler::dispatch (int commandId, const juce::var& arguments)
{
    if (commandManager == nullptr)
    {
        juce::Logger::writeToLog ("XSV: no command manager for profile command " + juce::String (commandId));
        return;
    }

    // The device key is read from the Device tree above State, -1 when it has none.
    messages::CommandMessage<106> message;
    message.commandId = commandId;
    message.deviceKey = static_cast<int> (stateTree.getParent().getProperty (IDs::key, -1));
    message.value = arguments;
    commandManager->dispatchCommand (message);
}

void ProfileImportHandler::waitForProfileManager (int nextState)
{
    // A missing parameter is only logged; the wait is still set up.
    if (!profileManagerDoneParam.isValid())
        juce::Logger::writeToLog ("Error: Couldn't find the profile manager status in the target state");

    importState = nextState;
    // The listener is added before the 0 is written, and valueTreePropertyChanged ignores that 0,
    // so only a later non-zero report moves on.
    profileManagerDoneParam.addListener (this);
    profileManagerDoneParam.setProperty (IDs::value, 0, nullptr);
}

void ProfileImportHandler::stopWaiting()
{
    profileManagerDoneParam.removeListener (this);
}

void ProfileImportHandler::importProfile (const juce::File& file, const juce::String& name, int slotIndex)
{
    // Kept for importFromFile, which may run later from the listener.
    importFile = file;
    importProfileName = name;
    juce::Logger::writeToLog ("XSV: beginning import process, profile index " + juce::String (slotIndex));

    auto device = stateTree.getParent();

    // This first check reads the file now and reports the outcome, NO_ISSUE included;
    // importFromFile reads and checks it again.
    if (!canImportProfile (file, onCompatibilityIssue, device, minimumProfileVersion, minimumFirmwareVersions))
        return;

    // A negative slot asks the device to create a profile under the upper-cased name; the import
    // runs once the device reports done.
    if (slotIndex < 0)
    {
        waitForProfileManager (waitingToImport);
        dispatch (newProfileCommand, juce::Array<juce::var>{name.toUpperCase()});
        return;
    }

    auto currentProfile = findParam (getProfilesVt(), IDs::currentProfileKey);

    // Without a current-slot parameter the import stops here with no further report.
    if (!currentProfile.isValid())
        return;

    if (static_cast<int> (currentProfile.getProperty (IDs::value)) == slotIndex)
    {
        importFromFile();
        return;
    }

    // Selecting the slot makes the device switch profiles; it reports the end through
    // "profileMgrDone".
    currentProfile.setProperty (IDs::value, slotIndex, nullptr);
    waitForProfileManager (waitingToImport);
}

void ProfileImportHandler::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only non-zero changes of the value of the "profileMgrDone" parameter count; the 0 written by
    // waitForProfileManager is ignored.
    if (property != IDs::value || tree.getProperty (IDs::name).toString() != IDs::ProfileManagerDone ||
        static_cast<double> (tree.getProperty (IDs::value)) == 0.0)
        return;

    if (importState == waitingToImport)
    {
        juce::Logger::writeToLog ("XSV: trigger import");
        // Listening stops before importFromFile, which may start the save wait on the same
        // parameter.
        stopWaiting();
        importState = idle;
        importFromFile();
    }
    else if (importState == waitingToSave)
    {
        juce::Logger::writeToLog ("XSV: triggering save after complete profile import");
        stopWaiting();
        importState = idle;
        // This report follows an import that changed the state, so the save command is sent with
        // argument 0.
        dispatch (saveProfileCommand, juce::Array<juce::var>{0});
    }
}

// Reads the file and applies the same checks importFromFile uses, telling `callback` the outcome.
bool ProfileImportHandler::canImportProfile (const juce::File& file, IssueCallback callback,
                                             juce::ValueTree& deviceTree, const juce::String& minimumProfileVersion,
                                             const juce::StringArray& minimumFirmwareVersions)
{
    return isImportable (readProfileFile (file), callback, deviceTree, minimumProfileVersion, minimumFirmwareVersions);
}

bool ProfileImportHandler::isImportable (const juce::ValueTree& root, const IssueCallback& callback,
                                         const juce::ValueTree& deviceTree, const juce::String& minimumProfileVersion,
                                         const juce::StringArray& minimumFirmwareVersions)
{
    auto tell = [&callback] (importExport::COMPATIBILITY_ISSUE_TYPE issue)
    {
        if (callback)
            callback (issue);
    };

    // An unreadable file, or one without Device > State, fails with no report.
    const auto fileDevice = root.getChildWithName (IDs::Device);

    if (!fileDevice.getChildWithName (IDs::State).isValid())
        return false;

    if (fileDevice.getProperty (IDs::pid) != deviceTree.getProperty (IDs::pid))
    {
        tell (importExport::PRODUCT_MISMATCH);
        return false;
    }

    // The minimum firmware is looked up by the file's product id; a product with no entry fails
    // with no report.
    const auto minimumFirmware =
        getMinFwForProduct (fileDevice.getProperty (IDs::pid).toString(), minimumFirmwareVersions);

    if (minimumFirmware.isEmpty())
        return false;

    // Both the file's format version and its firmware version must meet their minimums; either one
    // failing reports VERSION_TOO_OLD.
    if (!version::isCompatible (root.getProperty (IDs::version).toString(), minimumProfileVersion) ||
        !version::isCompatible (fileDevice.getProperty (IDs::version).toString(), minimumFirmware))
    {
        juce::Logger::writeToLog ("XSV: Profile import failed, incompatible versions");
        tell (importExport::VERSION_TOO_OLD);
        return false;
    }

    // Success is reported too, as NO_ISSUE.
    tell (importExport::NO_ISSUE);
    return true;
}

void ProfileImportHandler::importFromFile()
{
    // The file is read once: the version checks and the import see the same content.
    const auto incoming = readProfileFile (importFile);

    // A failure here reports the issue and ends the import with importFile still set.
    if (!isImportable (incoming, onCompatibilityIssue, stateTree.getParent(), minimumProfileVersion,
                       minimumFirmwareVersions))
        return;

    juce::Logger::writeToLog ("Starting profile import");
    auto incomingState = incoming.getChildWithName (IDs::Device).getChildWithName (IDs::State);

    bool changed = false;

    for (auto incomingChild : incomingState)
    {
        // Only children that exist in the target and whose type is in importIdentifiers are
        // transferred; with the call left of ||, every transfer runs even after an earlier one has
        // changed something.
        auto target = stateTree.getChildWithName (incomingChild.getType());

        if (target.isValid() && IDs::importIdentifiers.contains (incomingChild.getType()))
        {
            juce::Logger::writeToLog ("Importing " + incomingChild.getType().toString());
            changed = ValueModelHelpers::transferPropertiesAndChildren (target, incomingChild, valueModelService, false,
                                                                        {}) ||
                      changed;
        }
    }

    // Each call sits left of ||, so it runs even when something has already changed.
    changed = applySlotFlags (getActiveProfileParam (incomingState)) || changed;
    changed = transferOutputs (incomingState) || changed;

    // A change starts the second wait, which sends the save once the device reports; an unchanged
    // state is not saved.
    if (changed)
        waitForProfileManager (waitingToSave);
    else
        juce::Logger::writeToLog ("XSV: Imported file matches current state, no changes made");

    // NO_ISSUE is reported whether or not anything changed, and the stored file is dropped.
    report (importExport::NO_ISSUE);
    importFile = juce::File();
}

bool ProfileImportHandler::applySlotFlags (const juce::ValueTree& incomingSlot)
{
    // A missing SoundID param reads false; a missing slot or validity param leaves the slot
    // counted valid.
    const bool incomingSoundId =
        static_cast<bool> (directParam (incomingSlot, IDs::SoundIdProfile).getProperty (IDs::value, false));
    bool incomingValid = true;

    if (incomingSlot.isValid())
    {
        const auto validParam = directParam (incomingSlot, IDs::ProfileValid);

        if (validParam.isValid())
            incomingValid = static_cast<bool> (validParam.getProperty (IDs::value));
    }
    else
    {
        juce::Logger::writeToLog ("Error: Couldn't find profile details in the incoming file");
    }

    // The target is the active slot of this device's own state.
    const auto targetSlot = getActiveProfileParam (stateTree);

    if (!targetSlot.isValid())
    {
        juce::Logger::writeToLog ("Error: Couldn't find profile details in the target state file");
        return false;
    }

    bool changed = false;
    auto nameParam = directParam (targetSlot, IDs::ProfileName);

    // An empty import name leaves the slot's name alone; a set name is stored in upper case.
    if (nameParam.isValid() && importProfileName.isNotEmpty() &&
        nameParam.getProperty (IDs::value).toString() != importProfileName)
    {
        nameParam.setProperty (IDs::value, importProfileName.toUpperCase(), nullptr);
        changed = true;
    }

    // Each flag is written only when the target has the param and its value differs, so equal
    // flags count as no change.
    for (auto [paramName, wanted] : {std::pair<juce::String, bool>{IDs::SoundIdProfile, incomingSoundId},
                                     std::pair<juce::String, bool>{IDs::ProfileValid, incomingValid}})
    {
        auto param = directParam (targetSlot, paramName);

        if (param.isValid() && static_cast<bool> (param.getProperty (IDs::value)) != wanted)
        {
            param.setProperty (IDs::value, wanted, nullptr);
            changed = true;
        }
    }

    return changed;
}

bool ProfileImportHandler::transferOutputs (juce::ValueTree& incomingState)
{
    auto targetOutputs = stateTree.getChildWithName (IDs::Outputs);
    auto incomingOutputs = incomingState.getChildWithName (IDs::Outputs);

    if (!targetOutputs.isValid() || !incomingOutputs.isValid())
    {
        juce::Logger::writeToLog ("Error: Couldn't find outputs details");
        return false;
    }

    bool changed = false;

    for (auto incomingChannel : incomingOutputs)
    {
        const auto name = incomingChannel.getProperty (IDs::name).toString();

        // The master channel is never imported, in any letter case.
        if (name.equalsIgnoreCase ("master"))
            continue;

        auto targetChannel = targetOutputs.getChildWithProperty (IDs::name, name);

        // Variant comparison lets the text "1" find a channel named 1; names must match as text.
        if (targetChannel.isValid() && targetChannel.getProperty (IDs::name).toString() == name)
            changed = ValueModelHelpers::transferPropertiesAndChildren (targetChannel, incomingChannel,
                                                                        valueModelService, true, {}) ||
                      changed;
    }

    return changed;
}

// The Profile child of Profiles whose index equals the current-slot value; invalid when there is
// no current-slot param or no slot with that index.
juce::ValueTree ProfileImportHandler::getActiveProfileParam (const juce::ValueTree& state)
{
    auto profiles = state.getChildWithName (IDs::Profiles);
    const auto currentProfile = findParam (profiles, IDs::currentProfileKey);

    if (!currentProfile.isValid())
        return {};

    const auto activeIndex = static_cast<int> (currentProfile.getProperty (IDs::value));

    // With duplicate indices the first matching slot wins.
    for (auto slot : profiles)
        if (slot.hasType (IDs::Profile) && static_cast<int> (slot.getProperty (IDs::index)) == activeIndex)
            return slot;

    return {};
}

// Entries read "product:version": "1234:2.1.0" gives "2.1.0" for product 1234, matched ignoring
// case. No matching entry, or an entry without a colon, gives empty text, since tokens[1] of a
// one-token array is empty.
juce::String ProfileImportHandler::getMinFwForProduct (const juce::String& productId, const juce::StringArray& entries)
{
    for (const auto& entry : entries)
    {
        const auto tokens = juce::StringArray::fromTokens (entry, ":", "");

        if (tokens[0].equalsIgnoreCase (productId))
            return tokens[1];
    }

    return {};
}

bool ProfileImportHandler::getImportVerbosity (const juce::ValueTree& tree)
{
    // True for every tree type except RoomCorrection.
    return !tree.hasType (IDs::RoomCorrection);
}
} // namespace shared
