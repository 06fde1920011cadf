#pragma once

#include "commands/CommandManager.h"
#include "profiles/CompatibilityIssue.h"
#include "profiles/ProfileImportHandler.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace corvane::network
{
class NetworkController;
}

namespace shared
{
/** The device service's profile import: registers command 9 "Import Vexa Profile" on every device
    published under its `Devices` tree and runs each command in a fresh ProfileImportHandler with
    the target device's value models. Message thread only. */
class ProfileImportManager
{
public:
    using IssueCallback = ProfileImportHandler::IssueCallback;

    /** The highest slot index of a device's profile list. */
    static constexpr int maximumSlotIndex = 31;

    ProfileImportManager (corvane::network::NetworkController& networkController,
                          const juce::String& minimumProfileVersion, const juce::StringArray& minimumFirmwareVersions,
                          IssueCallback onCompatibilityIssue);

    /** As above for a program (or a test) without a peer endpoint: the import never uses it. */
    ProfileImportManager (const juce::String& minimumProfileVersion, const juce::StringArray& minimumFirmwareVersions,
                          IssueCallback onCompatibilityIssue);

    /** Takes command 9 off the devices added from now on and drops its handlers. */
    ~ProfileImportManager();

    /** Every `Device` added to the published `Devices` tree from now on gets command 9 (registered
        through `commandManager`, which must outlive this manager). */
    void setDeviceServer (const juce::ValueTree& devicesTree, CommandManager* commandManager);

    /** Runs one import command for the device with `deviceKey` (the handler of command 9). */
    void handleImportCommand (int deviceKey, const juce::var& arguments);

    /** `Profiles` of the current import's `State`, or an invalid tree. */
    juce::ValueTree getProfilesVt();

    /** The handler of the latest import, or null. */
    ProfileImportHandler* getImportHandler() const noexcept { return importHandler.get(); }

private:
    static bool isReadableRegularFile (const juce::String& path);
    void report (importExport::COMPATIBILITY_ISSUE_TYPE issue);

    corvane::network::NetworkController* networkController = nullptr;
    CommandManager* commandManager = nullptr;
    juce::ValueTree devicesTree;
    ValueModelFactory valueModelFactory;
    std::shared_ptr<ValueModelService> valueModelService;
    std::unique_ptr<ProfileImportHandler> importHandler;
    juce::String minimumProfileVersion;
    juce::StringArray minimumFirmwareVersions;
    IssueCallback onCompatibilityIssue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileImportManager)
};
} // namespace shared
