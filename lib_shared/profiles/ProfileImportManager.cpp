/*
 * Turns the device command that imports a profile into one ProfileImportHandler run.
 * setDeviceServer gives the CommandManager a factory that builds, for each device key, a handler
 * calling handleImportCommand with that key. handleImportCommand checks the name, path and slot
 * arguments, finds the device's `State` and `VMs` children in devicesTree, and refills the one
 * ValueModelService from `VMs`. It then replaces the previous handler and calls importProfile.
 * Every handler gets the same service, so a new import replaces the value models the previous one
 * used.
 */
#include "profiles/ProfileImportManager.h"

#include "model/IDs.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"

#include <sys/stat.h>
#include <unistd.h>

namespace shared
{
namespace
{
constexpr int importCommandId = 9;
const juce::String importCommandName ("Import Vexa Profile");
} // namespace

ProfileImportManager::ProfileImportManager (corvane::network::NetworkController& controller,
                                            const juce::String& minimumProfile,
                                            const juce::StringArray& minimumFirmware, IssueCallback callback)
    : ProfileImportManager (minimumProfile, minimumFirmware, std::move (callback))
{
    // A delegating constructor may name no other member initialisers, so the controller pointer is
    // set here, after the other constructor has built the factory and service.
    networkController = &controller;
}

ProfileImportManager::ProfileImportManager (const juce::String& minimumProfile,
                                            const juce::StringArray& minimumFirmware, IssueCallback callback)
    : minimumProfileVersion (minimumProfile)
    , minimumFirmwareVersions (minimumFirmware)
    , onCompatibilityIssue (std::move (callback))
{
    // Both strategies are in the factory when the service is made from it on the next line.
    valueModelFactory.addStrategy (std::make_shared<LookupTableValueModelFactory>());
    valueModelFactory.addStrategy (std::make_shared<RangeValueModelFactory>());
    valueModelService = ValueModelService::make (valueModelFactory);
}

ProfileImportManager::~ProfileImportManager()
{
    // With an empty tree and no manager, setDeviceServer takes the command off the current
    // devicesTree through the old manager, then returns early, leaving both cleared.
    setDeviceServer ({}, nullptr);
    importHandler.reset();
}

void ProfileImportManager::setDeviceServer (const juce::ValueTree& devices, CommandManager* commands)
{
    // The registration is removed from the old tree before it is replaced, so calling this twice
    // leaves no handler that still points at this manager on the old devices.
    if (commandManager != nullptr)
        commandManager->unregisterOnEveryDevice (devicesTree, importCommandId);

    devicesTree = devices;
    commandManager = commands;

    if (commandManager == nullptr || !devicesTree.isValid())
        return;

    commandManager->registerOnEveryDevice (devicesTree, importCommandId, importCommandName,
                                           [this] (int deviceKey) -> CommandManager::Handler
                                           {
                                               // Each handler captures `this`, so the registration
                                               // must be removed before the manager dies, which the
                                               // destructor does.
                                               return [this, deviceKey] (messages::CommandMessage<106>& message)
                                               { handleImportCommand (deviceKey, message.value); };
                                           });
}

void ProfileImportManager::report (importExport::COMPATIBILITY_ISSUE_TYPE issue)
{
    if (onCompatibilityIssue)
        onCompatibilityIssue (issue);
}

bool ProfileImportManager::isReadableRegularFile (const juce::String& path)
{
    struct stat info;
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.toRawUTF8(), R_OK) == 0;
}

void ProfileImportManager::handleImportCommand (int deviceKey, const juce::var& arguments)
{
    juce::Logger::writeToLog ("XSV: Received profile import command");

    // Arguments that are not an array are dropped without a report.
    if (!arguments.isArray())
        return;

    // Missing arguments get defaults: ["Live", "/data/a.prof"] gives slot -1, a new profile, and
    // an empty path fails the absolute-path check below.
    const auto name = arguments.size() > 0 ? arguments[0].toString() : juce::String();
    const auto path = arguments.size() > 1 ? arguments[1].toString() : juce::String();
    const int slotIndex = arguments.size() > 2 ? static_cast<int> (arguments[2]) : -1;

    // The path and slot come from a client: only an existing, readable regular file given by an
    // absolute path, and only a real slot (or -1 for a new profile), reach the device.
    if (!juce::File::isAbsolutePath (path) || !isReadableRegularFile (path))
    {
        juce::Logger::writeToLog ("Invalid import file path: " + path);
        report (importExport::INVALID_FILE_PATH);
        return;
    }

    // The accepted range is -1 to 31: 32 or -2 is rejected as invalid profile data.
    if (slotIndex < -1 || slotIndex > maximumSlotIndex)
    {
        juce::Logger::writeToLog ("Invalid import slot: " + juce::String (slotIndex));
        report (importExport::INVALID_PROFILE_DATA);
        return;
    }

    juce::Logger::writeToLog ("Importing Profile '" + name + "' from file '" + path + "'");

    juce::ValueTree device;

    // The first `Device` whose key matches wins. With no match, `device` stays invalid, its
    // `State` child is invalid too, and the device-not-found branch below runs.
    for (auto child : devicesTree)
        if (child.hasType (IDs::Device) && child.hasProperty (IDs::key) &&
            static_cast<int> (child.getProperty (IDs::key)) == deviceKey)
        {
            device = child;
            break;
        }

    auto state = device.getChildWithName (IDs::State);

    // Nothing changes before the target is known: the value models of an earlier import stay.
    if (!state.isValid())
    {
        juce::Logger::writeToLog ("Couldn't find vexa device state vt!");
        report (importExport::DEVICE_NOT_FOUND);
        return;
    }

    // The models are rebuilt from scratch, one for each child of the device's `VMs`.
    valueModelService->clearAllValueModels();

    for (auto vm : device.getChildWithName (IDs::VMs))
        valueModelService->createValueModel (vm);

    // The old handler is destroyed before the new one is built, so at most one handler listens to
    // a device tree at any time.
    importHandler.reset();
    importHandler =
        std::make_unique<ProfileImportHandler> (state, networkController, valueModelService, commandManager,
                                                minimumProfileVersion, minimumFirmwareVersions, onCompatibilityIssue);
    importHandler->importProfile (juce::File (path), name, slotIndex);
}

juce::ValueTree ProfileImportManager::getProfilesVt()
{
    // Before the first import there is no handler, so an invalid tree is returned.
    return importHandler != nullptr ? importHandler->getProfilesVt() : juce::ValueTree();
}
} // namespace shared
