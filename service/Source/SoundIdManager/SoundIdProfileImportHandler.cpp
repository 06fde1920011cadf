/*
 * Runs one profile import as a short state machine driven by the device's reports. rearm attaches
 * the listener and clears the done param; then either a command goes to the device (new profile)
 * or the slot and name params are written (overwrite). Each positive value of the done param moves
 * the import on: in IMPORT_DATA the profile is written into the State and the handler waits for
 * the save report, and in SAVE_CURRENT_PROFILE the save command is sent and the handler goes IDLE.
 * Each wait arms the timer, and a timeout or device removal ends the import through stopImport and
 * onFailed.
 */
#include "SoundIdManager/SoundIdProfileImportHandler.h"

#include "Device/USB/Common/FilterCoefficientForms.h"
#include "SoundIdManager/SoundIdSections.h"
#include "SoundIdManager/SoundIdTarget.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::getParameter;

namespace
{
// Command ids sent in a CommandMessage<106>, each with an array argument: 3 carries the new
// profile's name and 4 carries 0.
constexpr int newProfileCommand = 3;
constexpr int saveProfileCommand = 4;
// Digits per coefficient passed to FilterCoefficientForms::toText.
constexpr int maximumDecimalPlaces = 15;
// A balance gain equal to this value is not written, so the output keeps the trim it has.
constexpr double absentBalanceGain = -128.0;

// Writes the value property of the named param only when getParameter finds it; otherwise nothing
// changes.
void setParam (juce::ValueTree parent, const juce::String& name, const juce::var& value, bool recursive = false)
{
    if (auto param = getParameter (parent, name, recursive); param.isValid())
        param.setProperty (IDs::value, value, nullptr);
}
} // namespace

// The Profiles tree and the done param are resolved once here, and nothing listens until rearm.
SoundIdProfileImportHandler::SoundIdProfileImportHandler (juce::ValueTree state, shared::CommandManager* commands,
                                                          Sonarworks::Profile* profileToImport, int timeoutMs)
    : deviceState (std::move (state))
    , profilesTree (deviceState.getChildWithName (IDs::Profiles))
    , profileManagerDoneParam (getParameter (profilesTree, IDs::ProfileManagerDone, true))
    , commandManager (commands)
    , profile (profileToImport)
    , replyTimeoutMs (timeoutMs)
{
}

SoundIdProfileImportHandler::~SoundIdProfileImportHandler()
{
    // Covers a handler destroyed while an import still runs; with no listener attached there is
    // nothing to remove.
    profileManagerDoneParam.removeListener (this);
}

// Checks run in order and the first failure is logged, so a null profile never reaches the channel
// or sample-rate checks.
bool SoundIdProfileImportHandler::isProfileValid (const Sonarworks::Profile* profile)
{
    auto refuse = [] (const juce::String& line)
    {
        juce::Logger::writeToLog (line);
        return false;
    };

    if (profile == nullptr || !profile->isValid())
        return refuse ("Profile parsing error");

    if (profile->getNumChannels() == 0)
        return refuse ("No channels configurations present.");

    // Each sample rate that has band params must have a configuration, because
    // importChannelCoefficients reads sections for every one of them.
    for (const auto& [param, rate] : SoundIdSections::sampleRates())
        if (!profile->hasConfigurationForSampleRate (rate))
            return refuse ("Required configuration for sample rate is missing: " + juce::String (rate));

    return true;
}

void SoundIdProfileImportHandler::createNewProfileAndImport (const juce::String& name)
{
    newProfileName = name;
    // The listener is attached and the done param cleared before the command goes out, so only a
    // report that comes after the command can advance the import.
    rearm();
    juce::Logger::writeToLog ("CreateNewProfileAndImport received. Next action: import data");
    importState = IMPORT_DATA;
    waitForDevice ("creating the profile");
    sendCommand (newProfileCommand, juce::Array<juce::var>{name});
}

void SoundIdProfileImportHandler::overwriteExistingProfileAndImport (int profileIndex, const juce::String& name)
{
    // The active-slot param is searched for recursively under Profiles; without it the call
    // returns before touching any state.
    auto currentProfile = getParameter (profilesTree, IDs::currentProfileKey, true);

    if (!currentProfile.isValid())
        return;

    bool changed = false;

    // Example: with slot 2 active and a request for slot 2 under its present name, changed stays
    // false and the data is written at once.
    if ((int) currentProfile[IDs::value] != profileIndex)
    {
        currentProfile.setProperty (IDs::value, profileIndex, nullptr);
        changed = true;
    }

    // The slot is the Profiles child whose index property equals profileIndex, and its name param
    // is rewritten only when it differs.
    if (auto slot = profilesTree.getChildWithProperty (IDs::index, profileIndex); slot.isValid())
    {
        if (auto slotName = getParameter (slot, IDs::ProfileName, true);
            slotName.isValid() && slotName[IDs::value].toString() != name)
        {
            slotName.setProperty (IDs::value, name, nullptr);
            changed = true;
        }
    }

    rearm();
    importState = IMPORT_DATA;
    juce::Logger::writeToLog ("OverwriteExistingProfileAndImport received. Next action: import data");

    // Selecting the active slot under its own name sends nothing, so the device reports nothing.
    if (changed)
        waitForDevice ("selecting and naming the slot");
    else
        writeDataAndWaitForSave();
}

void SoundIdProfileImportHandler::deviceRemoved()
{
    // Only a running import is stopped, and it reports the same user text as a timeout.
    if (importState != IDLE)
        stopImport ("SoundID import stopped: the device was removed",
                    "Profile import failed: the device did not answer.");
}

void SoundIdProfileImportHandler::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // rearm and writeDataAndWaitForSave write 0 to this param while listening, and this filter
    // drops those writes along with every other property and param.
    if (property != IDs::value || tree[IDs::name].toString() != IDs::ProfileManagerDone || (int) tree[IDs::value] <= 0)
        return;

    // While IDLE a report changes nothing, because neither branch matches.
    if (importState == IMPORT_DATA)
    {
        writeDataAndWaitForSave();
    }
    else if (importState == SAVE_CURRENT_PROFILE)
    {
        juce::Logger::writeToLog ("valueTreePropertyChanged SAVE_CURRENT_PROFILE. No next action.");
        stopTimer();
        // The save is sent and then the listener is removed, and no timer is started, so the
        // handler does not wait for the device to finish saving.
        saveActiveProfile();
        profileManagerDoneParam.removeListener (this);
        importState = IDLE;
    }
}

// The pending timer is stopped before the data is written, and a fresh wait starts only after the
// state has become SAVE_CURRENT_PROFILE.
void SoundIdProfileImportHandler::writeDataAndWaitForSave()
{
    juce::Logger::writeToLog ("valueTreePropertyChanged IMPORT_DATA. Next action: SAVE_CURRENT_PROFILE");
    stopTimer();
    updateActiveProfileWithImportedData();
    // Clearing the param makes the device's next positive value a new report, the one for the
    // save.
    profileManagerDoneParam.setProperty (IDs::value, 0, nullptr);
    importState = SAVE_CURRENT_PROFILE;
    waitForDevice ("writing the data");
}

void SoundIdProfileImportHandler::timerCallback()
{
    // The message names the step from awaitedStep and gives the timeout in seconds.
    stopImport ("SoundID import stopped: the device did not answer after " + awaitedStep + " within " +
                    juce::String (replyTimeoutMs / 1000.0) + " s",
                "Profile import failed: the device did not answer.");
}

void SoundIdProfileImportHandler::waitForDevice (const juce::String& step)
{
    // startTimer restarts the countdown when a wait is already running, so each step gets the full
    // replyTimeoutMs.
    awaitedStep = step;
    startTimer (replyTimeoutMs);
}

void SoundIdProfileImportHandler::rearm()
{
    profileManagerDoneParam.addListener (this);
    profileManagerDoneParam.setProperty (IDs::value, 0, nullptr);
}

void SoundIdProfileImportHandler::stopImport (const juce::String& logLine, const juce::String& reason)
{
    // The timer and listener stop before onFailed runs, so no later report or timeout can follow
    // the failure; onFailed may be empty.
    stopTimer();
    profileManagerDoneParam.removeListener (this);
    importState = IDLE;
    juce::Logger::writeToLog (logLine);

    if (onFailed)
        onFailed (reason);
}

void SoundIdProfileImportHandler::sendCommand (int commandId, const juce::var& value)
{
    // With no command manager the command is dropped and the import still waits, ending by
    // timeout.
    if (commandManager == nullptr)
        return;

    shared::messages::CommandMessage<106> command;
    command.commandId = commandId;
    // The device key is read from the parent of the device State.
    command.deviceKey = (int) deviceState.getParent()[IDs::key];
    command.value = value;
    commandManager->dispatchCommand (command);
}

void SoundIdProfileImportHandler::updateActiveProfileWithImportedData()
{
    // Trim and delay are always read for 44100 Hz, whatever rate the device runs at.
    constexpr int trimAndDelayRate = 44100;
    auto roomCorrection = deviceState.getChildWithName (IDs::RoomCorrection);
    const auto outputs = deviceState.getChildWithName (IDs::Outputs);

    for (auto output : outputs)
    {
        // Outputs that are not speaker outputs keep their values.
        if (!SoundIdTarget::isSpeakerOutput (output))
            continue;

        const auto index = (int) output[IDs::index];
        const auto id = SoundIdTarget::outputIdOf (output);

        if (const auto gain = profile->getBalanceGainForType (id, trimAndDelayRate); gain != absentBalanceGain)
            setParam (output, IDs::trim, gain);

        // Delay is written and switched on for every speaker output, with no sentinel check as the
        // trim has.
        setParam (output, IDs::delay, profile->getDelayForType (id, trimAndDelayRate));
        setParam (output, IDs::delayEnabled, true);

        // The room-correction channel is matched by the output's index; an output without one gets
        // trim and delay but no correction and no coefficient mode.
        auto channel = roomCorrection.getChildWithProperty (IDs::index, index);

        if (!channel.hasType (IDs::Channel))
            continue;

        // Parametric filters win when the profile has any for this output; otherwise biquad
        // sections are written per sample rate.
        if (profile->getParametricParametersForType (id).empty())
            importChannelCoefficients (channel, id);
        else
            importChannelParametricParameters (channel, id);

        setParam (channel, IDs::coefficientMode, 1);
    }
}

void SoundIdProfileImportHandler::importChannelCoefficients (juce::ValueTree channel, int outputId)
{
    const auto channelName = channel[IDs::smpteName].toString();

    for (const auto& [param, rate] : SoundIdSections::sampleRates())
    {
        const auto sections = profile->getCoefficientsForType (outputId, rate);
        juce::Logger::writeToLog (channelName + " " + juce::String (rate) +
                                  " Coefs count: " + juce::String ((int) sections.size()));
        // Sections are reordered by average gain before assignment: band i gets the i-th entry of
        // sorted.
        const auto sorted = SoundIdSections::sortCoefsByAverageGain (sections);

        for (auto band : channel)
        {
            if (!band.hasType (IDs::Band))
                continue;

            auto target = getParameter (band, param.toString(), false);

            if (!target.isValid())
                continue;

            const auto i = (int) band[IDs::index];
            // A band whose index falls outside sorted, or whose entry is empty, gets the identity
            // section. Example: with 3 sections, band 5 gets the identity.
            auto values = SoundIdSections::identity();

            if (i >= 0 && i < (int) sorted.size())
            {
                if (sorted[(size_t) i].has_value())
                    values = *sorted[(size_t) i];
                else
                    juce::Logger::writeToLog ("SoundID section unusable (length, number or stability): channel " +
                                              channelName + " (output " + juce::String (outputId) + "), " +
                                              juce::String (rate) + " Hz, band " + juce::String (i) +
                                              " gets the identity section");
            }

            // Coefficients are stored as text in the band's param for this rate.
            target.setProperty (IDs::value,
                                FilterCoefficientForms::toText (values.data(), values.size(), maximumDecimalPlaces),
                                nullptr);
        }
    }
}

void SoundIdProfileImportHandler::importChannelParametricParameters (juce::ValueTree channel, int outputId)
{
    const auto filters = profile->getParametricParametersForType (outputId);
    // order pairs a sort key with an index into filters, so band i takes the filter at
    // order[i].second.
    const auto order = SoundIdSections::sortFiltersByAverageGain (filters);

    for (auto band : channel)
    {
        if (!band.hasType (IDs::Band))
            continue;

        const auto i = (int) band[IDs::index];

        // Bands whose index is at or past the filter count keep their present filter.
        if (i < 0 || i >= (int) filters.size())
            continue;

        const auto& filter = filters[(size_t) order[(size_t) i].second];
        // Each band param is searched for recursively under the band.
        setParam (band, IDs::filterType, (int) shared::FilterIds::parametric, true);
        setParam (band, IDs::freq, filter.frequency, true);
        setParam (band, IDs::gain, filter.gain, true);
        setParam (band, IDs::quality, filter.qFactor, true);
    }
}

void SoundIdProfileImportHandler::saveActiveProfile()
{
    sendCommand (saveProfileCommand, juce::Array<juce::var>{0});
}
