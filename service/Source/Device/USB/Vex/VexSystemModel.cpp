/*
 * Publishes the device's system settings under a `System` node and keeps them in step with the
 * system unit, its first clock selector and its clock sources. Each parameter is kept in
 * `controls` under a key of unit or source id, selector and channel 0, and the report handlers
 * look parameters up by that key. Client changes become SET CUR requests only when the system unit
 * exists, and device reports are read back through UacControlReader into the parameters. Clock
 * handling tracks the current clock index and each source's validity and frequency. The current
 * valid clock's frequency is pushed into the sample rate, and AoIP takes over while it is valid.
 */
#include "Device/USB/Vex/VexSystemModel.h"

#include "Device/USB/Common/CodedLookupDescription.h"
#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"
#include "uac/UsbAudioDevice.h"

#include <limits>

namespace IDs = shared::IDs;

namespace
{
// Control selectors of the system unit. Each one is the selector byte of a SET CUR request and
// part of the key in `controls`.
enum SystemSelector : uint8_t
{
    sampleRateSelector = 6,
    resetAllSelector = 9,
    referenceVolumeSelector = 15,
    functionKeySelector = 16,
    errorCodeSelector = 17,
    rebootSelector = 255
};

// Selectors on the clock entities. `clockSelectorSelector` applies to the clock selector and the
// other two apply to clock sources, so the shared value 1 never collides within one entity.
enum ClockSelector : uint8_t
{
    clockSelectorSelector = 1,
    frequencySelector = 1,
    validitySelector = 2
};

// Command number the reboot handler is registered under with the command manager.
constexpr int rebootCommand = 10;
// Values held by each clock's status parameter. `isValid` treats only `clockValid` as valid, so
// the default 0 also counts as not valid.
constexpr int clockNotValid = 1;
constexpr int clockValid = 2;
} // namespace

VexSystemModel::VexSystemModel (UacLib::UacAudioUnitBase* systemUnit, shared::Device& device, juce::ValueTree& parent,
                                shared::ValueModelService& service, shared::CommandManager* commandManager,
                                UacLib::UsbAudioDevice& audio, UacLib::UacStateSynchroniser* synchroniser)
    : unit (systemUnit)
    , unitId (systemUnit != nullptr ? systemUnit->getId() : 0)
    , audioDevice (audio)
{
    juce::ValueTree system (IDs::System);

    const auto sampleRateModel = createSampleRateValueModel (service);
    const auto functionKeyModel = createFunctionKeyValueModel (service);
    const auto talkbackModel = createTalkbackInputSourceValueModel (service);
    const auto referenceVolumeModel = createReferenceVolumeValueModel (service);
    const auto errorCodeModel = createErrCodeValueModel (service);

    // Both parameters are created even without a system unit, so the tree is complete. Without a
    // unit they just have no `onChange` and nothing is sent.
    auto rate = std::make_unique<shared::ParameterModel<int>> (system, sampleRateModel, IDs::sampleRate);
    auto functionKey = std::make_unique<shared::ParameterModel<int>> (system, functionKeyModel, IDs::surndFnKeyMode);

    // Published for the clients and never sent to the device (no onChange); kept for the model's
    // life so that what a client writes is constrained to a talkback source like every other value.
    talkbackSource =
        std::make_unique<shared::ParameterModel<int>> (system, talkbackModel, IDs::internalTalkbackInputSource);
    auto errorCode = std::make_unique<shared::ParameterModel<int>> (system, errorCodeModel, IDs::errorCode);
    auto referenceVolume =
        std::make_unique<shared::ParameterModel<float>> (system, referenceVolumeModel, IDs::referenceVolume);

    if (unit != nullptr)
    {
        // Each lambda forwards a client value to the unit on channel 0. They are only installed
        // when `unit` is non-null, and `sendSystemValue` relies on that.
        rate->onChange = [this] (int hz) { sendSystemValue (sampleRateSelector, hz); };
        functionKey->onChange = [this] (int code) { sendSystemValue (functionKeySelector, code); };
        // The reference volume goes out in the device's fixed-point form. `handleSystemChange`
        // converts the two-byte report back with `FixedPointValue::fromDevice`.
        referenceVolume->onChange = [this] (float db)
        { sendSystemValue (referenceVolumeSelector, FixedPointValue::toDevice (db)); };
    }

    // The raw pointer must be taken before `rate` is moved into `controls`, because after the move
    // `rate` is null. The clock handlers write the sample rate through this pointer.
    sampleRate = rate.get();
    controls[ControlKey::uac (unitId, sampleRateSelector, 0)] = std::move (rate);
    controls[ControlKey::uac (unitId, functionKeySelector, 0)] = std::move (functionKey);
    controls[ControlKey::uac (unitId, referenceVolumeSelector, 0)] = std::move (referenceVolume);
    controls[ControlKey::uac (unitId, errorCodeSelector, 0)] = std::move (errorCode);

    // Only the device's first clock selector is used. If there is none, the whole clock branch
    // below is skipped.
    auto* selector = audioDevice.getNumClockSelectors() >= 1 ? audioDevice.getClockSelectorAtIndex (0) : nullptr;

    // Clock sources are published only when the unit, the synchroniser and a selector all exist.
    // Otherwise `currentClockSource` stays null and no clock handler is registered.
    if (unit != nullptr && synchroniser != nullptr && selector != nullptr)
    {
        auto clockSources = createClockManagerParameters (selector, service);
        const auto statusModel = createClockStatusValueModel (service);

        // Indexes that have no clock source are skipped, leaving gaps. Each child records its own
        // `index` property, so a client does not rely on child position.
        for (int index = 0; index < maxClockSources; ++index)
            if (auto* source = audioDevice.getClockSourceAtIndex ((unsigned int) index))
                clockSources.appendChild (
                    createClockSourceParameters (index, source, statusModel, service, synchroniser), nullptr);

        synchroniser->addStateChangeHandler (selector->getId(), 1, {clockSelectorSelector},
                                             [this, selector] (UacLib::UacUnitControlId id)
                                             { handleClockSelectorChange (selector, id); });
        system.appendChild (clockSources, nullptr);
    }

    // Reset-all reuses the shared on/off value model. It is stored in `controls`, but it is not in
    // the reported selector list below, so it is never read back.
    auto resetAll = std::make_unique<shared::ParameterModel<int>> (
        system, service.getValueModel (UsbDeviceInterface::onOffValueModelId), IDs::resetAll);

    if (unit != nullptr)
        resetAll->onChange = [this] (int value) { sendSystemValue (resetAllSelector, value); };

    controls[ControlKey::uac (unitId, resetAllSelector, 0)] = std::move (resetAll);

    // The report handler covers the four readable system selectors. Any other report for this unit
    // is ignored in `handleSystemChange`.
    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (
            unitId, 1, {sampleRateSelector, functionKeySelector, errorCodeSelector, referenceVolumeSelector},
            [this] (UacLib::UacUnitControlId id) { handleSystemChange (id); });

    // The command is registered even without a unit, because `rebootDevice` itself returns early
    // when `unit` is null.
    if (commandManager != nullptr)
        commandManager->registerHandler (device, rebootCommand, "Reboot Device",
                                         [this] (shared::messages::CommandMessage<106>&) { rebootDevice(); });

    // The node is attached last, so it enters the parent already fully populated.
    parent.appendChild (system, nullptr);
}

VexSystemModel::~VexSystemModel() = default;

std::shared_ptr<shared::ValueModel> VexSystemModel::createSampleRateValueModel (shared::ValueModelService& service)
{
    // The codes are the rates in Hz, the same numbers the device reports and accepts for
    // `sampleRateSelector`.
    return service.createValueModel (
        CodedLookupDescription::make ({{44100, "44.1kHz"}, {48000, "48kHz"}, {88200, "88.2kHz"}, {96000, "96kHz"}}));
}

std::shared_ptr<shared::ValueModel> VexSystemModel::createFunctionKeyValueModel (shared::ValueModelService& service)
{
    // The codes are the device's own values, sent unchanged by the function-key `onChange`. The
    // table has no entry for 3.
    return service.createValueModel (CodedLookupDescription::make (
        {{0, "MONO"}, {1, "DIM"}, {2, "POLARITY"}, {4, "REFERENCE VOLUME"}, {5, "INPUT SOURCE"}}));
}

std::shared_ptr<shared::ValueModel>
VexSystemModel::createTalkbackInputSourceValueModel (shared::ValueModelService& service)
{
    // The value of an ADAT input is its channel number plus 1.
    juce::StringArray names{"MIC 1", "MIC 2"};

    // The list ends up with 18 entries: MIC 1 and MIC 2 at values 0 and 1, then ADAT 1 to ADAT 16
    // at values 2 to 17.
    for (int adat = 1; adat <= 16; ++adat)
        names.add ("ADAT " + juce::String (adat));

    return service.createValueModel (ValueModelDescription::lookup (names));
}

std::shared_ptr<shared::ValueModel> VexSystemModel::createReferenceVolumeValueModel (shared::ValueModelService& service)
{
    // The range is -60 dB to 0 dB in 1 dB steps, with a default of -20 dB, as a float model. It is
    // converted to fixed point only when sent.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -60.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, -20.0},
                                                                         {IDs::interval, 1.0},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

std::shared_ptr<shared::ValueModel> VexSystemModel::createErrCodeValueModel (shared::ValueModelService& service)
{
    // The range runs from -1 up to the largest int, so any non-negative code the device reports
    // fits. The reported value is logged before it is stored.
    return service.createValueModel (ValueModelDescription::range ("i", {{IDs::min, -1},
                                                                         {IDs::max, std::numeric_limits<int>::max()},
                                                                         {IDs::defaultValue, 0},
                                                                         {IDs::interval, 1},
                                                                         {IDs::displayUnit, juce::String()}}));
}

std::shared_ptr<shared::ValueModel> VexSystemModel::createClockSourceValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (
        CodedLookupDescription::make ({{0, "INTERNAL"}, {1, "ADAT"}, {3, "WORD CLOCK"}, {4, "AoIP"}}));
}

// The range starts at 0 so the model has a default. Each source's status is set to not valid as
// soon as it is created.
std::shared_ptr<shared::ValueModel> VexSystemModel::createClockStatusValueModel (shared::ValueModelService& service)
{
    // 1 not valid, 2 valid.
    return service.createValueModel (ValueModelDescription::range ("i", {{IDs::min, 0},
                                                                         {IDs::max, 2},
                                                                         {IDs::defaultValue, 0},
                                                                         {IDs::interval, 1},
                                                                         {IDs::displayUnit, juce::String()}}));
}

juce::ValueTree VexSystemModel::createClockManagerParameters (UacLib::UacClockSelector* selector,
                                                              shared::ValueModelService& service)
{
    juce::ValueTree clockSources (IDs::ClockSources);
    // Created only on the clock branch. The null checks in the clock handlers depend on that.
    currentClockSource = std::make_unique<shared::ParameterModel<int>> (
        clockSources, createClockSourceValueModel (service), IDs::currentClockSource);

    // The clock index is the selector's 0-based input pin; the switch goes through the clock
    // manager, which selects the source by name.
    currentClockSource->onChange = [this, selector] (int index)
    {
        // The index is recorded before the switch, so reports that arrive during the switch
        // compare against the new clock. A negative index is clamped to pin 0 before its ID is
        // looked up.
        currentClockIndex = index;
        selector->setClockSource (selector->getClockSourceID ((unsigned int) juce::jmax (0, index)));
    };

    return clockSources;
}

juce::ValueTree VexSystemModel::createClockSourceParameters (int index, UacLib::UacClockSource* source,
                                                             const std::shared_ptr<shared::ValueModel>& statusModel,
                                                             shared::ValueModelService& service,
                                                             UacLib::UacStateSynchroniser* synchroniser)
{
    juce::ValueTree clockSource (IDs::ClockSource);
    clockSource.setProperty (IDs::index, index, nullptr);

    auto status = std::make_unique<shared::ParameterModel<int>> (clockSource, statusModel, IDs::clockStatus);
    // Every clock starts as not valid until its first validity report. Until then, frequency
    // reports never change the sample rate.
    status->setValue (clockNotValid, shared::ParameterModelBase::notifyOnChange);

    // Keyed by the clock index, not the source id. `handleValidityReport` walks all these entries
    // when AoIP validity changes.
    clockAvailable[(unsigned) index] = std::make_unique<shared::ParameterModel<int>> (
        clockSource, service.getValueModel (UsbDeviceInterface::onOffValueModelId), IDs::clockAvailable);

    const auto sourceId = source != nullptr ? source->getId() : (uint8_t) 0;
    // Keyed by the source id, so `isValid` and `handleValidityReport` can find a clock's status
    // from its source. A null source would fall back to id 0.
    controls[ControlKey::uac (sourceId, validitySelector, 0)] = std::move (status);

    // Validity first, so that the frequency already knows whether the clock is valid.
    if (source != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (sourceId, 1, {validitySelector, frequencySelector},
                                             [this, index, source] (UacLib::UacUnitControlId id)
                                             { handleClockSourceChange (index, source, id); });

    return clockSource;
}

void VexSystemModel::sendSystemValue (uint8_t selector, int value)
{
    // The layer below logs a failed request; the model neither retries nor rolls back.
    unit->sendSetCurRequest ((char) selector, 0, value);
}

void VexSystemModel::handleSystemChange (UacLib::UacUnitControlId id)
{
    // Reports for controls that are not in `controls` are dropped.
    const auto found = controls.find (ControlKey::uac (unitId, id.controlSelector, id.channel));

    if (found == controls.end())
        return;

    const auto selector = id.controlSelector;

    if (selector == referenceVolumeSelector)
    {
        // The reference volume is the only two-byte, fixed-point control. It is converted before
        // being applied, and then the method returns without logging.
        UacControlReader::readThenApply<float> (
            unit, selector, 0, UacControlReader::twoBytes, *found->second,
            [] (int raw) { return FixedPointValue::fromDevice (raw); }, __FILE__, __LINE__);
        return;
    }

    // A null label marks any other stored selector, such as reset-all, and such a report is not
    // read.
    const char* label = selector == sampleRateSelector    ? "Sample Rate: "
                        : selector == functionKeySelector ? "Func Key Mode: "
                        : selector == errorCodeSelector   ? "Device Error Reported: "
                                                          : nullptr;

    if (label == nullptr)
        return;

    const auto value = UacControlReader::read (unit, selector, 0, UacControlReader::fourBytes, __FILE__, __LINE__);

    if (!value)
        return;

    juce::Logger::writeToLog (label + juce::String (*value));
    // Written with `silent`, unlike the `forced` sample-rate writes in the clock handlers, which
    // the existing comment there describes as sent.
    found->second->setValue (*value, shared::ParameterModelBase::silent);
}

void VexSystemModel::handleClockSelectorChange (UacLib::UacClockSelector* selector, UacLib::UacUnitControlId id)
{
    if (id.controlSelector != clockSelectorSelector || currentClockSource == nullptr)
        return;

    // The selector's control is one byte, the 1-based pin. A failed read leaves the current
    // clock as it was.
    const auto pin =
        UacControlReader::read (selector, clockSelectorSelector, 0, UacControlReader::oneByte, __FILE__, __LINE__);

    if (!pin)
        return;

    // Converts the 1-based pin to the 0-based index used by the clock parameter. For example, pin
    // 3 becomes index 2.
    currentClockIndex = *pin - 1;
    currentClockSource->setValue (currentClockIndex, shared::ParameterModelBase::silent);
    juce::Logger::writeToLog ("Clock Selector changed to: " + juce::String (currentClockIndex));
}

void VexSystemModel::handleClockSourceChange (int index, UacLib::UacClockSource* source, UacLib::UacUnitControlId id)
{
    // Reports with any other selector are ignored.
    if (id.controlSelector == frequencySelector)
        handleFrequencyReport (index, source);
    else if (id.controlSelector == validitySelector)
        handleValidityReport (index, source);
}

bool VexSystemModel::isValid (UacLib::UacClockSource* source) const
{
    // Dereferences `source`. Returns false when the clock has no status entry, or when its status
    // is anything other than `clockValid` (2).
    const auto found = controls.find (ControlKey::uac (source->getId(), validitySelector, 0));
    return found != controls.end() && (int) found->second->parameter[IDs::value] == clockValid;
}

void VexSystemModel::handleFrequencyReport (int index, UacLib::UacClockSource* source)
{
    const auto frequency =
        UacControlReader::read (source, frequencySelector, 0, UacControlReader::fourBytes, __FILE__, __LINE__);

    if (!frequency)
        return;

    const bool valid = isValid (source);
    // The frequency is stored for every clock, valid or not. Only the current valid clock drives
    // the sample rate.
    clockFrequencies[index] = *frequency;
    juce::Logger::writeToLog ("FREQ changed for clock " + juce::String (index) +
                              " valid:" + juce::String ((int) valid) + " freq: " + juce::String (*frequency) +
                              " Current clock " + juce::String (currentClockIndex));

    // Written and sent even when the rate already shows it: the device follows its clock.
    if (index == currentClockIndex && valid)
        sampleRate->setValue (*frequency, shared::ParameterModelBase::forced);
}

void VexSystemModel::handleValidityReport (int index, UacLib::UacClockSource* source)
{
    const auto validity =
        UacControlReader::read (source, validitySelector, 0, UacControlReader::oneByte, __FILE__, __LINE__);

    if (!validity)
        return;

    // Any non-zero byte counts as valid. It is stored as 2, and zero is stored as 1.
    const bool valid = *validity != 0;

    if (const auto found = controls.find (ControlKey::uac (source->getId(), validitySelector, 0));
        found != controls.end())
        found->second->setValue (valid ? clockValid : clockNotValid, shared::ParameterModelBase::silent);

    // Read for this event only; without it the sample rate is left alone.
    const auto frequency =
        UacControlReader::read (source, frequencySelector, 0, UacControlReader::fourBytes, __FILE__, __LINE__);
    juce::Logger::writeToLog ("VALIDITY changed for clock " + juce::String (index) +
                              " valid:" + juce::String ((int) valid) +
                              " freq: " + (frequency ? juce::String (*frequency) : juce::String ("unknown")) +
                              " Current clock " + juce::String (currentClockIndex));

    // An AoIP validity report returns before the sample-rate update, even when AoIP is the current
    // clock. Its sample rate then comes only from frequency reports.
    if (index == aoipClockIndex)
    {
        // Uses `notifyOnChange` rather than `silent`, unlike the device-report writes, and does so
        // only when AoIP is valid and not yet current.
        if (valid && currentClockIndex != aoipClockIndex && currentClockSource != nullptr)
            currentClockSource->setValue (aoipClockIndex, shared::ParameterModelBase::notifyOnChange);

        // While AoIP is valid only AoIP is available; otherwise every other clock is.
        for (auto& [clock, available] : clockAvailable)
            available->setValue (((int) clock != aoipClockIndex) != valid ? 1 : 0, shared::ParameterModelBase::silent);

        return;
    }

    // Needs the frequency read above to succeed. A failed read leaves the sample rate unchanged
    // even when the clock became valid.
    if (index == currentClockIndex && valid && frequency)
        sampleRate->setValue (*frequency, shared::ParameterModelBase::forced);
}

void VexSystemModel::rebootDevice()
{
    // Guards against a device with no system unit, because the command is registered regardless.
    if (unit == nullptr)
        return;

    juce::Logger::writeToLog ("Reboot Device");
    // The reboot selector is sent the value 1 on channel 0. Like other requests, it is neither
    // retried nor checked here.
    unit->sendSetCurRequest ((char) rebootSelector, 0, 1);
}
