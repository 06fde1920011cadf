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
class ProfileImportManager : public juce::ValueTree::Listener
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

    ~ProfileImportManager() override;

    /** Listens to the published `Devices` tree; every `Device` added from now on gets command 9. */
    void setDeviceServer (const juce::ValueTree& devicesTree, CommandManager* commandManager);

    /** Runs one import command for the device with `deviceKey` (the handler of command 9). */
    void handleImportCommand (int deviceKey, const juce::var& arguments);

    /** `Profiles` of the current import's `State`, or an invalid tree. */
    juce::ValueTree getProfilesVt();

    /** The handler of the latest import, or null. */
    ProfileImportHandler* getImportHandler() const noexcept { return importHandler.get(); }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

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

    // The command manager keeps registered handlers after this manager is gone; they hold this
    // token weakly and do nothing once it has expired.
    std::shared_ptr<ProfileImportManager*> aliveToken = std::make_shared<ProfileImportManager*> (this);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileImportManager)
};
} // namespace shared
