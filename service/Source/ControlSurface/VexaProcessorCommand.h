#pragma once

#include "ExProcessor.h"
#include "SoftKeyContainer.h"

#include "commands/CommandManager.h"

#include <vector>

class VexaProcessorMonitor;

/** The "Key Commands" processor of a flagship: five banks of soft keys that select speaker
    profiles, switch monitoring functions, bring a client window forward, solo or clear speaker
    groups, and mute or solo single speakers. It follows the "Profiles" tree so that the profile
    keys show the names of the profiles at their positions and the key of the active profile is
    lit. Keys are fixed at construction. Message thread only, except the surface callback, which
    only hands presses over.
*/
class VexaProcessorCommand : public ExProcessor, private juce::ValueTree::Listener
{
public:
    /** `monitor` (may be null) gives the speaker groups; it must outlive this processor. */
    VexaProcessorCommand (const juce::ValueTree& device, const juce::ValueTree& state,
                          std::shared_ptr<shared::ValueModelService> valueModels,
                          shared::CommandManager* commandManager, VexaProcessorMonitor* monitor);

    ~VexaProcessorCommand() override;

    /** Adds and binds the keys; called once, from the constructor. */
    void bindControls();

    /** Hands a press of a key of banks 0 to 4 to its bank. */
    int OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                             unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                             void* userData) override;

    /** The position in the user's list of the profile in `slot`; 0 when unknown. */
    int getProfileIndex (int slot) const;

    /** The profile at a list position (a valid one first), or an invalid tree. */
    juce::ValueTree getProfile (int position) const;

    /** The valid profile at a list position, or an invalid tree. */
    juce::ValueTree getValidProfile (int position) const;

    /** Makes the first valid profile from list position `start` on the active one, stepping
        forwards or backwards and wrapping at the range of "CurProfile"'s model. */
    void setActiveProfile (int start, bool forward);

    /** Moves the lit profile key from the key of position `previous` to that of `next`. */
    void updateActiveProfileEuconState (int previous, int next);

    /** Points each position key's name at the profile now at its position. */
    void rebuildFavProfiles();

    /** Runs a device command through the command manager, with `argument` as its only argument. */
    void sendCommandMessage (int deviceKey, int commandId, const juce::var& argument);

    int getCurrentPosition() const { return currentPosition; }
    int getCurrentSlot() const { return currentSlot; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void bindProfileKeys();
    void bindMonitoringKeys();
    void bindSpeakerGroupKeys();
    void bindSpeakerKeys();
    void bindVisibilityKeys();

    /** Adds a key that runs `action` when pressed. */
    static void addTriggerKey (SoftKeyContainer& bank, const tEuString& name, std::function<void()> action);

    /** Adds a key bound with its lamp to `param`, when the param exists. */
    static void addBoundKey (SoftKeyContainer& bank, const tEuString& name, const juce::ValueTree& param);

    /** Sets "value" of the param named `name` of every output but the master to 0. */
    static void clearOutputs (juce::ValueTree outputs, const juce::String& name);

    /** Writes RefVol, clamped by the master volume's model, into RefVol and the master volume. */
    void applyReferenceVolume (juce::ValueTree system, juce::ValueTree master);

    /** Sets "curFocusWindow" to `window`. */
    void showWindow (int window);

    juce::ValueTree device, state;
    shared::CommandManager* const commandManager;
    VexaProcessorMonitor* const monitor;

    SoftKeyContainer profilesBank{L"Profiles", L"Profiles", this};
    SoftKeyContainer monitoringBank{L"Monitoring", L"Monitoring", this};
    SoftKeyContainer visibilityBank{L"Visibility", L"Visibility", this};
    SoftKeyContainer speakerGroupsBank{L"Speaker Groups", L"Speaker Groups", this};
    SoftKeyContainer speakersBank{L"Speakers", L"Speakers", this};

    juce::ValueTree profiles;
    juce::ValueTree applicationSync;
    int currentPosition = 0;
    int currentSlot = 0;
    std::shared_ptr<shared::ValueModel> currentProfileModel;
    std::vector<unsigned int> favouriteKeys;
};
