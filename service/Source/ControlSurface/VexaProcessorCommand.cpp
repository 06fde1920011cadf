/*
 * Exposes a device's state to the surface as a processor of five soft-key banks: profiles,
 * monitoring, visibility, speaker groups and speakers. The constructor finds the Profiles and
 * ApplicationSync subtrees and binds every bank; each key either binds to a param or runs an
 * action on the message thread. Surface presses arrive in OnPrimitiveCallback, which routes them
 * to a bank by control id. Profile selection keeps currentSlot (a Profile's index) and
 * currentPosition (its profileIndex value) in step with the tree through the listener on profiles,
 * and lights one favourite key.
 */
#include "VexaProcessorCommand.h"

#include "SpeakerGroupHelper.h"
#include "SpeakerGroupSwitch.h"
#include "VexaProcessorMonitor.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

namespace
{
/** The `param` named `name` anywhere in `tree` (invalid when none, or when `tree` is). */
juce::ValueTree search (juce::ValueTree tree, const juce::String& name)
{
    return shared::ValueTreeHelpers::getChildOfTypeAndProperty (tree, IDs::param, IDs::name, name);
}

/** The position of a profile: the value of its "profileIndex" param (void when it has none). */
juce::var positionOf (juce::ValueTree profile)
{
    return shared::ValueTreeHelpers::getParameterValue (profile, IDs::ProfileIndex);
}
} // namespace

VexaProcessorCommand::VexaProcessorCommand (const juce::ValueTree& deviceToUse, const juce::ValueTree& stateToUse,
                                            std::shared_ptr<shared::ValueModelService> service,
                                            shared::CommandManager* commands, VexaProcessorMonitor* monitorToUse)
    : ExProcessor (std::move (service))
    , device (deviceToUse)
    , state (stateToUse)
    , commandManager (commands)
    , monitor (monitorToUse)
{
    // The processor's attributes and persistence id are set before any bank is bound.
    SetAttribute (17, 3, 0);
    SetAttribute (48, 1, 0);
    SetAttribute (5, UnifiedString (L"Key Commands"), 0);
    SetAttribute (56, 1, 0);
    SetPersistenceID (L"Key Commands");

    // Either subtree may be invalid; the profile or visibility bank is then left unbuilt.
    profiles = shared::ValueTreeHelpers::getChildOfType (state, IDs::Profiles);
    applicationSync = shared::ValueTreeHelpers::getChildOfType (state, IDs::ApplicationSync);
    bindControls();
}

VexaProcessorCommand::~VexaProcessorCommand()
{
    // Paired with the addListener in bindProfileKeys.
    profiles.removeListener (this);
}

void VexaProcessorCommand::bindControls()
{
    // Each step initialises its bank with the id that OnPrimitiveCallback uses to find it:
    // profiles 0, monitoring 1, visibility 2, speaker groups 3, speakers 4.
    bindProfileKeys();
    bindMonitoringKeys();
    bindSpeakerGroupKeys();
    bindSpeakerKeys();
    bindVisibilityKeys();
}

void VexaProcessorCommand::addTriggerKey (SoftKeyContainer& bank, const tEuString& name, std::function<void()> action)
{
    if (auto* key = bank.addSoftKey (name, tEuString()))
    {
        // Replacing updateFunction makes a press run the action instead of writing a bound param.
        key->initialise (0, 1, 0, 1, true);
        key->switchBinding.updateFunction = std::move (action);
    }
}

void VexaProcessorCommand::addBoundKey (SoftKeyContainer& bank, const tEuString& name, const juce::ValueTree& param)
{
    // A missing param adds no key, so every bound key has a param to drive.
    if (!param.isValid())
        return;

    if (auto* key = bank.addSoftKey (name, tEuString()))
        key->initialise (param, true);
}

void VexaProcessorCommand::bindProfileKeys()
{
    if (!profiles.isValid())
        return;

    // The listener is attached before the checks below, so profile changes are followed even when
    // no profile keys are built.
    profiles.addListener (this);
    auto current = search (profiles, IDs::currentProfileKey);

    if (!current.isValid())
        return;

    // currentSlot is a Profile's "index"; currentPosition is that Profile's profileIndex, or 0
    // when no Profile has that slot.
    currentSlot = (int) current.getProperty (IDs::value);
    currentPosition = getProfileIndex (currentSlot);
    currentProfileModel = getParamValueModel (current);

    // Without a model, setActiveProfile has no range to cycle through, so no profile bank is
    // built.
    if (currentProfileModel == nullptr)
        return;

    profilesBank.initialise (0);

    // At most four favourite keys, one per position that has a profile; keys are named by
    // position, e.g. position 0 gives "Profile 1".
    for (int position = 0; position < 4; ++position)
    {
        auto profile = getProfile (position);

        if (!profile.isValid())
            continue;

        auto* key = profilesBank.addSoftKey (UnifiedString ("Profile " + juce::String (position + 1)), tEuString());

        if (key == nullptr)
            continue;

        key->initialise (2, 2, 0, 1, true);

        if (auto name = search (profile, IDs::ProfileName); name.isValid())
        {
            key->addDynamicNameParam (name);
            // Only keys with a name param are recorded in favouriteKeys, which
            // updateActiveProfileEuconState and rebuildFavProfiles index by position.
            favouriteKeys.push_back (key->control.GetMemberControlId());
        }

        // Capturing position by value ties each key to its own position.
        key->switchBinding.updateFunction = [this, position] { setActiveProfile (position, true); };
    }

    rebuildFavProfiles();
    // Passing -1 lights the current position's key without darkening any other.
    updateActiveProfileEuconState (-1, currentPosition);

    // Next starts one past the current position and may leave the range: with max 3 and current 3
    // the search begins at 4 and, when no valid profile sits there, wraps to the minimum.
    addTriggerKey (profilesBank, L"Load Next Profile", [this] { setActiveProfile (currentPosition + 1, true); });
    addTriggerKey (profilesBank, L"Load Previous Profile", [this] { setActiveProfile (currentPosition - 1, false); });
}

void VexaProcessorCommand::bindMonitoringKeys()
{
    monitoringBank.initialise (1);
    auto roomCorrection = shared::ValueTreeHelpers::getChildOfType (state, IDs::RoomCorrection);
    addBoundKey (monitoringBank, L"Global Bypass",
                 shared::ValueTreeHelpers::getParameter (roomCorrection, IDs::bypass, false));

    if (auto masterInput = shared::ValueTreeHelpers::getChildOfType (roomCorrection, IDs::MasterInput);
        masterInput.isValid())
    {
        addBoundKey (monitoringBank, L"Mono", search (masterInput, IDs::mono));
        addBoundKey (monitoringBank, L"Polarity", search (masterInput, IDs::polarity));
    }

    auto outputs = shared::ValueTreeHelpers::getChildOfType (state, IDs::Outputs);
    // The master is the output whose index is 0; it and system are captured as tree handles by the
    // Reference Volume key.
    auto master = outputs.getChildWithProperty (IDs::index, 0);
    auto system = shared::ValueTreeHelpers::getChildOfType (state, IDs::System);

    if (search (system, IDs::referenceVolume).isValid())
        addTriggerKey (monitoringBank, L"Reference Volume",
                       [this, system, master] { applyReferenceVolume (system, master); });
}

void VexaProcessorCommand::bindSpeakerGroupKeys()
{
    speakerGroupsBank.initialise (3);

    if (monitor != nullptr)
    {
        // Each SpeakerGroupSwitch keeps a reference to this helper, so the monitor must outlive
        // the keys.
        auto& groups = monitor->getSpeakerGroups();

        for (const auto group : groups.getGroupIndexes())
        {
            // Group 2 gives "FRONT SOLO", while numbers past 4 give just " SOLO"; the text serves
            // as both persistence id and name.
            const UnifiedString name (SpeakerGroupHelper::getGroupName ((int) group) + " SOLO");
            speakerGroupsBank.addSoftKey (
                std::make_unique<SpeakerGroupSwitch> (name, name, this, (int) group, groups, IDs::solo));
        }
    }

    auto outputs = shared::ValueTreeHelpers::getChildOfType (state, IDs::Outputs);
    // Capturing outputs by value lets the lambdas run after this function returns; clearOutputs
    // needs no this.
    addTriggerKey (speakerGroupsBank, L"CLEAR ALL MUTE", [outputs] { clearOutputs (outputs, IDs::mute); });
    addTriggerKey (speakerGroupsBank, L"CLEAR ALL SOLO", [outputs] { clearOutputs (outputs, IDs::solo); });
}

void VexaProcessorCommand::bindSpeakerKeys()
{
    speakersBank.initialise (4);
    auto outputs = shared::ValueTreeHelpers::getChildOfType (state, IDs::Outputs);

    for (auto output : outputs)
    {
        // The master output gets no mute or solo key.
        if ((int) output.getProperty (IDs::index) == 0)
            continue;

        const auto name = output.getProperty (IDs::name).toString();
        addBoundKey (speakersBank, UnifiedString (name + " MUTE"), search (output, IDs::mute));
        addBoundKey (speakersBank, UnifiedString (name + " SOLO"), search (output, IDs::solo));
    }
}

void VexaProcessorCommand::bindVisibilityKeys()
{
    if (!applicationSync.isValid())
        return;

    // The key order fixes the number written: the Monitor key writes 0 and the Mixer key writes 1.
    visibilityBank.initialise (2);
    addTriggerKey (visibilityBank, L"Show Monitor Window", [this] { showWindow (0); });
    addTriggerKey (visibilityBank, L"Show Mixer Window", [this] { showWindow (1); });
}

void VexaProcessorCommand::clearOutputs (juce::ValueTree outputs, const juce::String& name)
{
    for (auto output : outputs)
    {
        if ((int) output.getProperty (IDs::index) == 0)
            continue;

        // The value is written straight to the param, not through a value model.
        if (auto param = search (output, name); param.isValid())
            param.setProperty (IDs::value, 0, nullptr);
    }
}

void VexaProcessorCommand::applyReferenceVolume (juce::ValueTree system, juce::ValueTree master)
{
    if (!system.isValid() || !master.isValid())
        return;

    auto referenceVolume = search (system, IDs::referenceVolume);
    auto volume = shared::ValueTreeHelpers::getParameter (master, IDs::volume, false);
    auto model = getParamValueModel (volume);

    if (!referenceVolume.isValid() || model == nullptr)
        return;

    // The reference volume is kept within the master volume's range, so both hold the same value.
    auto reference = referenceVolume.getPropertyAsValue (IDs::value, nullptr);
    // getPropertyAsValue gives a Value bound to the reference param, so assigning to it writes the
    // tree.
    const auto clamped = model->constrain (reference.getValue());
    reference = clamped;
    volume.setProperty (IDs::value, clamped, nullptr);
}

void VexaProcessorCommand::showWindow (int window)
{
    // Nothing happens when ApplicationSync has no visibleFocusWindow param.
    if (auto focus = search (applicationSync, IDs::visibleFocusWindow); focus.isValid())
        focus.setProperty (IDs::value, window, nullptr);
}

int VexaProcessorCommand::OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int memberId,
                                               unsigned int primitiveId, EuPrimitiveControl*, unsigned short, void*)
{
    // Other events are acknowledged with 0 and otherwise ignored.
    if (event != kEuPrimitiveChanged)
        return 0;

    SoftKeyContainer* const banks[] = {&profilesBank, &monitoringBank, &visibilityBank, &speakerGroupsBank,
                                       &speakersBank};

    // The array order must match the ids given to initialise; control ids past the last bank are
    // ignored.
    if (controlId < std::size (banks))
        banks[controlId]->onValueChange (primitiveId, memberId);

    return 0;
}

int VexaProcessorCommand::getProfileIndex (int slot) const
{
    auto profile = profiles.getChildWithProperty (IDs::index, slot);

    // A slot without a Profile, or a profile without a profileIndex param, gives position 0.
    if (!profile.hasType (IDs::Profile))
        return 0;

    return (int) positionOf (profile);
}

juce::ValueTree VexaProcessorCommand::getProfile (int position) const
{
    // Several slots may claim a position (empty slots carry stale ones): a valid profile wins.
    if (auto valid = getValidProfile (position); valid.isValid())
        return valid;

    // Fallback: the first Profile at that position, whatever its validity, so bindProfileKeys
    // still builds a key for it.
    for (auto profile : profiles)
        if (profile.hasType (IDs::Profile) && positionOf (profile) == juce::var (position))
            return profile;

    return {};
}

juce::ValueTree VexaProcessorCommand::getValidProfile (int position) const
{
    // Validity is read from the profile's ProfileValid param; a missing param counts as false.
    for (auto profile : profiles)
        if (profile.hasType (IDs::Profile) && positionOf (profile) == juce::var (position) &&
            (bool) shared::ValueTreeHelpers::getParameterValue (profile, IDs::ProfileValid))
            return profile;

    return {};
}

void VexaProcessorCommand::setActiveProfile (int start, bool forward)
{
    if (currentProfileModel == nullptr)
        return;

    const auto range = currentProfileModel->getRange();
    const auto min = (int) range.getStart();
    const auto max = (int) range.getEnd();
    const auto span = max - min + 1;

    // A range whose max lies below min gives no span, and the request is ignored.
    if (span <= 0)
        return;

    auto position = start;
    juce::ValueTree profile;

    // The start itself, then at most every position of the range once.
    for (int tried = 0;; ++tried)
    {
        // Forward from 2 over range 0..3 tries 2, 3, 0 and 1, then stops on returning to 2. The
        // tried count also ends the search when start lies outside the range and is never met
        // again.
        profile = getValidProfile (position);

        if (profile.isValid())
            break;

        if (forward)
            position = position >= max ? min : position + 1;
        else
            position = position <= min ? max : position - 1;

        if (position == start || tried >= span)
            return;
    }

    const auto slot = (int) profile.getProperty (IDs::index);
    // Lights the new key and darkens the old one before the stored position changes.
    updateActiveProfileEuconState (currentPosition, position);

    // The profile manager selects the slot on the device; this processor already knows.
    if (auto current = search (profiles, IDs::currentProfileKey); current.isValid())
        current.setPropertyExcludingListener (this, IDs::value, slot, nullptr);

    // Both are set here because the excluded listener will not report this change back.
    currentSlot = slot;
    currentPosition = position;
}

void VexaProcessorCommand::updateActiveProfileEuconState (int previous, int next)
{
    // Positions outside favouriteKeys, such as -1, are skipped.
    const auto isKey = [this] (int position) { return position >= 0 && position < (int) favouriteKeys.size(); };

    if (isKey (previous))
        profilesBank.valueChangeRequest (0, favouriteKeys[(size_t) previous]);

    if (isKey (next))
        profilesBank.valueChangeRequest (1, favouriteKeys[(size_t) next]);
}

void VexaProcessorCommand::rebuildFavProfiles()
{
    // Reattaches each key's name param, since another profile may now hold the position.
    for (int position = 0; position < 4 && position < (int) favouriteKeys.size(); ++position)
    {
        auto profile = getProfile (position);
        auto* key = profilesBank.getSwitch (favouriteKeys[(size_t) position]);

        if (!profile.isValid() || key == nullptr)
            continue;

        if (auto name = search (profile, IDs::ProfileName); name.isValid())
            key->addDynamicNameParam (name);
    }
}

void VexaProcessorCommand::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only value changes of params matter; the listener sits on profiles, so it hears every
    // descendant.
    if (!tree.hasType (IDs::param) || property != IDs::value)
        return;

    const auto name = tree.getProperty (IDs::name).toString();

    if (name == IDs::ProfileIndex)
    {
        const auto profile = tree.getParent();

        // Moves of other profiles only rename keys, through rebuildFavProfiles.
        if (profiles.isValid() && profile.hasType (IDs::Profile) &&
            (int) profile.getProperty (IDs::index) == currentSlot)
        {
            // The active profile moved in the list: its lit key moves with it.
            const auto position = (int) tree.getProperty (IDs::value);
            updateActiveProfileEuconState (currentPosition, position);
            currentPosition = position;
        }

        rebuildFavProfiles();
    }
    else if (name == IDs::currentProfileKey)
    {
        // A slot chosen elsewhere is mapped to its position, and the lit key follows.
        currentSlot = (int) tree.getProperty (IDs::value);
        const auto position = getProfileIndex (currentSlot);
        updateActiveProfileEuconState (currentPosition, position);
        currentPosition = position;
    }
}

void VexaProcessorCommand::sendCommandMessage (int deviceKey, int commandId, const juce::var& argument)
{
    if (commandManager == nullptr)
        return;

    shared::messages::CommandMessage<106> message;
    message.commandId = commandId;
    message.deviceKey = deviceKey;
    // The single argument goes in a one-element array; without a command manager nothing is sent.
    message.value = juce::Array<juce::var>{argument};
    commandManager->dispatchCommand (message);
}
