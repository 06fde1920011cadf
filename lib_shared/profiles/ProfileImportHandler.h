#pragma once

#include "commands/CommandManager.h"
#include "profiles/CompatibilityIssue.h"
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
/** One profile import into one device (device service, message thread): tests the file, selects
    or creates the target slot, waits for the device's profile manager ("profileMgrDone"), writes
    the file's settings into the device's `State` tree and finally has the profile saved
    (command 4). Destroying the handler ends any wait. */
class ProfileImportHandler : public juce::ValueTree::Listener
{
public:
    using IssueCallback = std::function<void (importExport::COMPATIBILITY_ISSUE_TYPE)>;

    /** Works on `stateTree`, the target device's `State`; commands go to `commandManager`. */
    ProfileImportHandler (juce::ValueTree& stateTree, corvane::network::NetworkController* networkController,
                          std::shared_ptr<ValueModelService> valueModelService, CommandManager* commandManager,
                          const juce::String& minimumProfileVersion, const juce::StringArray& minimumFirmwareVersions,
                          IssueCallback onCompatibilityIssue);

    ~ProfileImportHandler() override;

    /** Starts importing `file` as profile `name` into slot `slotIndex` (-1: a new profile). */
    void importProfile (const juce::File& file, const juce::String& name, int slotIndex);

    /** Whether `file` is a profile of the product of `deviceTree` in a version that may be
        imported; reports the outcome (0 when it may) through `callback`. */
    static bool canImportProfile (const juce::File& file, IssueCallback callback, juce::ValueTree& deviceTree,
                                  const juce::String& minimumProfileVersion,
                                  const juce::StringArray& minimumFirmwareVersions);

    /** Writes the file's settings into the device now. */
    void importFromFile();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The `Profile` slot that a `State` tree marks active ("CurProfile"), or an invalid tree. */
    static juce::ValueTree getActiveProfileParam (const juce::ValueTree& state);

    /** The firmware minimum for a product id from entries "<pid>:<version>"; empty when none. */
    static juce::String getMinFwForProduct (const juce::String& productId, const juce::StringArray& entries);

    /** True for every tree the import logs value by value (all but `RoomCorrection`). */
    static bool getImportVerbosity (const juce::ValueTree& tree);

    /** `Profiles` of the target `State`, or an invalid tree. */
    juce::ValueTree getProfilesVt();

    /** 2 idle, 1 waiting to import, 0 waiting to save. */
    int getImportState() const noexcept { return importState; }

private:
    /** canImportProfile for a profile file already read. */
    static bool isImportable (const juce::ValueTree& root, const IssueCallback& callback,
                              const juce::ValueTree& deviceTree, const juce::String& minimumProfileVersion,
                              const juce::StringArray& minimumFirmwareVersions);

    void waitForProfileManager (int nextState);
    void stopWaiting();
    void dispatch (int commandId, const juce::var& arguments);
    void report (importExport::COMPATIBILITY_ISSUE_TYPE issue);
    bool applySlotFlags (const juce::ValueTree& incomingSlot);
    bool transferOutputs (juce::ValueTree& incomingState);

    juce::File importFile;
    juce::ValueTree stateTree;
    juce::ValueTree profileManagerDoneParam;
    corvane::network::NetworkController* networkController;
    std::shared_ptr<ValueModelService> valueModelService;
    CommandManager* commandManager;
    int importState = 2;
    juce::String importProfileName;
    juce::String minimumProfileVersion;
    juce::StringArray minimumFirmwareVersions;
    IssueCallback onCompatibilityIssue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileImportHandler)
};
} // namespace shared
