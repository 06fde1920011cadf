#pragma once

#include "SoundId/Profile.h"
#include "commands/CommandManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

/** Writes one SoundID profile into a device's State: per speaker output the trim, the alignment
    delay and its switch, and the room correction of the output's channel (biquad sections for
    each sample rate, or parametric filters), switching the channel to coefficient mode. Before
    writing it has the device create a new profile, or selects and renames an existing one; after
    writing it has the device save the profile. The device reports each finished step through the
    Profiles param "profileMgrDone", which this handler listens to.

    Each wait for the device ends after replyTimeoutMs: the import stops there, writes nothing
    more and reports the failure through onFailed, as it does when the device goes away
    (deviceRemoved). One handler serves one import. Message thread only. */
class SoundIdProfileImportHandler : private juce::ValueTree::Listener, private juce::Timer
{
public:
    enum ImportState
    {
        IDLE = -1,
        IMPORT_DATA = 0,
        SAVE_CURRENT_PROFILE = 1
    };

    /** How long a step waits for the device's report. */
    static constexpr int defaultReplyTimeoutMs = 10000;

    /** Keeps the State, the command manager and the profile (neither owned; the profile must
        outlive the handler). Does not listen yet. */
    SoundIdProfileImportHandler (juce::ValueTree deviceState, shared::CommandManager* commandManager,
                                 Sonarworks::Profile* profile, int replyTimeoutMs = defaultReplyTimeoutMs);
    ~SoundIdProfileImportHandler() override;

    /** Whether the profile can be imported: it parsed, has channels and carries a configuration
        for every sample rate of the band params. Logs the reason when not. */
    static bool isProfileValid (const Sonarworks::Profile* profile);

    /** Has the device create a profile of that name, then imports into it. */
    void createNewProfileAndImport (const juce::String& name);

    /** Selects slot profileIndex and names it, then imports into it. When neither the slot nor the
        name changes, nothing reaches the device, so the data is written at once. Does nothing
        without a "CurProfile" param. */
    void overwriteExistingProfileAndImport (int profileIndex, const juce::String& name);

    /** Ends a running import: its device is gone. */
    void deviceRemoved();

    /** Writes the profile into the State (trim, delay, room correction of every speaker output). */
    void updateActiveProfileWithImportedData();

    void importChannelCoefficients (juce::ValueTree channel, int outputId);
    void importChannelParametricParameters (juce::ValueTree channel, int outputId);

    /** Sends the save command for the active profile. */
    void saveActiveProfile();

    ImportState getImportState() const noexcept { return importState; }
    const juce::ValueTree& getDeviceState() const noexcept { return deviceState; }

    /** Run with a line for the user when an import stops before its end. */
    std::function<void (const juce::String& reason)> onFailed;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    void waitForDevice (const juce::String& step);
    void rearm();
    void stopImport (const juce::String& logLine, const juce::String& reason);
    void sendCommand (int commandId, const juce::var& value);
    void writeDataAndWaitForSave();

    juce::ValueTree deviceState;
    juce::ValueTree profilesTree;
    juce::ValueTree profileManagerDoneParam;
    shared::CommandManager* commandManager;
    Sonarworks::Profile* profile;
    juce::String newProfileName;
    ImportState importState = IDLE;
    const int replyTimeoutMs;
    juce::String awaitedStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundIdProfileImportHandler)
};
