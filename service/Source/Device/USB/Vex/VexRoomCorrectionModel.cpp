/*
 * Publishes a "RoomCorrection" tree and keeps it in step with two USB audio units: a
 * room-correction unit and an output unit whose attenuation control backs the crossover
 * attenuation. The tree holds a global bypass and a crossover attenuation; each output channel
 * adds crossover, bypass, coefficient-mode and visible-band params, and filter bands that each
 * carry coefficient text per sample-rate slot. Tree edits leave through onChange handlers: band
 * edits become a filter memory block plus computed coefficients, coefficient text becomes
 * coefficient memory, and switches become control requests. Device changes come back through the
 * synchroniser's handlers, which read controls or memory and set params silently. Each handler is
 * attached only when its unit is non-null.
 */
#include "Device/USB/Vex/VexRoomCorrectionModel.h"

#include "Device/USB/Common/FilterCoefficientForms.h"
#include "Device/USB/Common/FilterMemBlock.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/RoomCorrectionValueModels.h"
#include "Device/USB/Common/RoomCorrectionVocabulary.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "Device/USB/Common/VisibleFilterBands.h"
#include "eq/Filter.h"
#include "model/IDs.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"

namespace IDs = shared::IDs;
namespace FilterIds = shared::FilterIds;
using shared::ParameterModelBase;
using Vocabulary = RoomCorrectionVocabulary;

namespace
{
constexpr int bands = Vocabulary::bandsPerChannel;

// Room-correction unit selectors.
constexpr uint8_t coefficientModeSelector = 6;
constexpr uint8_t coefficientsChangedSelector = 8;
constexpr uint8_t firstBlockSelector = 9;
constexpr uint8_t lastBlockSelector = 29;
constexpr uint8_t eqBypassSelector = 33;
constexpr uint8_t bypassSelector = 34;

// Output unit selector.
constexpr uint8_t attenuationSelector = 12;

// The crossover's two sections sit in blocks 20 and 21, written one after the other by
// updateUnitFilterState.
constexpr int crossoverBlock = 20;
constexpr int16_t crossoverQualities[] = {139, 334};
// One read covers 21 consecutive blocks from block 0, so the crossover's first section at block 20
// arrives with the band blocks.
constexpr int channelBlocksBytes = 21 * (int) FilterMemBlock::size;
constexpr int coefficientBytes = 20;
// Each band takes one 20-byte record within a slot, so one request reads or addresses a whole
// slot's bands.
constexpr int slotCoefficientBytes = bands * coefficientBytes;

// Channel in the high byte, block in the low byte: channel 2, block 5 gives 0x0205.
uint16_t blockAddress (int channel, int block)
{
    return (uint16_t) (channel << 8 | block);
}

// Top bit set, channel in bits 8 to 14, slot from bit 5, band in the low bits: channel 2, slot 1,
// band 3 gives 0x8000 | 0x200 | 0x20 | 3 = 0x8223.
uint16_t coefficientAddress (int channel, int slot, int band)
{
    return (uint16_t) (0x8000 | channel << 8 | slot << 5 | band);
}

// The map key for coefficientParams; slot 1, channel 2, band 3 gives 0x223. Lookups must build it
// the same way, through this function.
uint32_t coefficientKey (int slot, int channel, int band)
{
    return (uint32_t) (slot << 5 | channel << 8 | band);
}

/** A failed write is logged with its place; the tree keeps the value. */
void checkWrite (int status, int line)
{
    UsbErrorLog::check (status, __FILE__, line);
}

// Serialises the block and writes it as a memory request at that address; a failure is only
// logged.
void writeBlock (UacLib::UacAudioUnitBase* unit, uint16_t address, const FilterMemBlock& block, int line)
{
    const auto bytes = block.toBytes();
    checkWrite (unit->sendSetMemRequest (address, bytes.data(), (unsigned int) bytes.size()), line);
}
} // namespace

// Unit ids are read once here and kept as 0 for a missing unit, so the handlers registered below
// always name the id they were built with.
VexRoomCorrectionModel::VexRoomCorrectionModel (UacLib::UacAudioUnitBase* rcUnit, UacLib::UacAudioUnitBase* outUnit,
                                                juce::ValueTree& state, shared::ValueModelService& valueModels,
                                                UacLib::UacStateSynchroniser* synchroniser)
    : roomCorrection (IDs::RoomCorrection)
    , roomCorrectionUnitId (rcUnit != nullptr ? rcUnit->getId() : 0)
    , outputUnitId (outUnit != nullptr ? outUnit->getId() : 0)
    , roomCorrectionUnit (rcUnit)
    , outputUnit (outUnit)
{
    // Appended before any param is made, so the channel nodes and params that follow land in the
    // published tree.
    roomCorrection.setProperty (IDs::maxNumFilterBands, Vocabulary::flagshipVisibleLimit, nullptr);
    state.appendChild (roomCorrection, nullptr);

    // The on/off model is fetched from the service by its shared id, not made here; all switch
    // params reuse it.
    onOffModel = valueModels.getValueModel (UsbDeviceInterface::onOffValueModelId);
    visibleBandsModel =
        RoomCorrectionValueModels::createVisibleBandsValueModel (valueModels, Vocabulary::flagshipVisibleLimit, 8);
    attenuationModel = RoomCorrectionValueModels::createCrossoverAttenuationValueModel (valueModels);
    typeModel = RoomCorrectionValueModels::createFilterTypeValueModel (valueModels);
    frequencyModel = RoomCorrectionValueModels::createFilterFrequencyValueModel (valueModels);
    crossoverFrequencyModel = RoomCorrectionValueModels::createCrossoverFrequencyValueModel (valueModels);
    gainModel = RoomCorrectionValueModels::createFilterGainValueModel (valueModels);
    qualityModel = RoomCorrectionValueModels::createFilterQualityValueModel (valueModels);
    coefficientModel = RoomCorrectionValueModels::createCoefficientTextValueModel (valueModels);

    crossoverAttenParam =
        std::make_unique<shared::ParameterModel<float>> (roomCorrection, attenuationModel, IDs::crossoverAtten);

    // Attenuation is converted by FixedPointValue::toDevice before the write; outputChanged
    // applies the inverse on read-back.
    if (outputUnit != nullptr)
        crossoverAttenParam->onChange = [this] (float decibels)
        {
            checkWrite (
                outputUnit->sendSetCurRequest ((char) attenuationSelector, 0, FixedPointValue::toDevice (decibels)),
                __LINE__);
        };

    // Slot 0 of bypassParams is the unit-wide bypass under the RoomCorrection node; channels use
    // slots 1 to numChannels. Any nonzero value sends the same fixed on-value.
    auto& globalBypass = bypassParams[0] = std::make_unique<IntParameter> (roomCorrection, onOffModel, IDs::bypass);

    if (roomCorrectionUnit != nullptr)
        globalBypass->onChange = [this] (int on)
        { checkWrite (roomCorrectionUnit->sendSetCurRequest ((char) bypassSelector, 0, on != 0 ? 15 : 0), __LINE__); };

    // Channels are 1-based, matching the per-channel param maps and the channels the device
    // reports.
    for (int channel = 1; channel <= numChannels; ++channel)
        buildChannel (channel);

    // roomCorrectionChanged splits these selectors by channel; channel 0 is heard only for the
    // global bypass.
    if (roomCorrectionUnit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (roomCorrectionUnitId, numChannels + 1,
                                             {coefficientModeSelector, coefficientsChangedSelector, firstBlockSelector,
                                              eqBypassSelector, bypassSelector},
                                             [this] (UacLib::UacUnitControlId control)
                                             { roomCorrectionChanged (control); });

    if (outputUnit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (outputUnitId, 1, {attenuationSelector},
                                             [this] (UacLib::UacUnitControlId control) { outputChanged (control); });
}

VexRoomCorrectionModel::~VexRoomCorrectionModel() = default;

// Builds one channel node with its params and, for each band, a FilterState plus one coefficient
// param per sample-rate slot. With no room-correction unit the params still exist but edits send
// nothing.
void VexRoomCorrectionModel::buildChannel (int channel)
{
    juce::ValueTree node (IDs::Channel);
    node.setProperty (IDs::index, channel, nullptr)
        .setProperty (IDs::name, Vocabulary::channelNames[channel - 1], nullptr)
        .setProperty (IDs::smpteName, Vocabulary::smpteOutputNames[channel - 1], nullptr);
    roomCorrection.appendChild (node, nullptr);

    auto& coefficientMode = coefficientModeParams[channel] =
        std::make_unique<IntParameter> (node, onOffModel, IDs::coefficientMode);
    auto& crossover = crossoverParams[channel] =
        std::make_unique<IntParameter> (node, crossoverFrequencyModel, IDs::crossover);
    auto& crossoverEnabled = crossoverEnabledParams[channel] =
        std::make_unique<IntParameter> (node, onOffModel, IDs::crossoverEnabled);
    auto& bypass = bypassParams[channel] = std::make_unique<IntParameter> (node, onOffModel, IDs::bypass);
    auto& eqBypass = eqBypassParams[channel] = std::make_unique<IntParameter> (node, onOffModel, IDs::eqBypass);
    auto& add = addFilterBandParams[channel] =
        std::make_unique<IntParameter> (node, visibleBandsModel, IDs::addFilterBand);

    // Copied into each lambda so the handlers write to the unit that existed when the channel was
    // built.
    auto* unit = roomCorrectionUnit;

    if (unit != nullptr)
    {
        const auto ch = (char) channel;
        // The mode is sent before coefficientModeChanged, so the device is in the new mode when
        // the coefficients or blocks follow.
        coefficientMode->onChange = [this, unit, ch, channel] (int value)
        {
            checkWrite (unit->sendSetCurRequest ((char) coefficientModeSelector, ch, value), __LINE__);
            coefficientModeChanged (channel, value);
        };
        // The new value is ignored: updateUnitFilterState reads both crossover params, so either
        // change rewrites the whole crossover.
        crossover->onChange = [this, unit, channel] (int)
        { updateUnitFilterState (unit, (uint8_t) channel, subChannel); };
        crossoverEnabled->onChange = [this, unit, channel] (int)
        { updateUnitFilterState (unit, (uint8_t) channel, subChannel); };
        bypass->onChange = [unit, ch] (int on)
        { checkWrite (unit->sendSetCurRequest ((char) bypassSelector, ch, on != 0 ? 15 : 0), __LINE__); };
        eqBypass->onChange = [unit, ch] (int on)
        { checkWrite (unit->sendSetCurRequest ((char) eqBypassSelector, ch, on != 0 ? 4 : 0), __LINE__); };
        add->onChange = [this, channel] (int count) { setVisibleFilterBands ((uint8_t) channel, count); };
    }

    // Each band starts from its vocabulary defaults set silently, so building the tree sends
    // nothing to the device.
    for (int band = 0; band < bands; ++band)
    {
        juce::ValueTree bandNode (IDs::Band);
        bandNode.setProperty (IDs::index, band, nullptr);

        auto state = std::make_unique<FilterState> (bandNode, typeModel, frequencyModel, gainModel, qualityModel);
        const auto& defaults = Vocabulary::defaultFilterStates[(size_t) band];
        state->set (defaults.type, defaults.frequency, defaults.gain, defaults.quality, ParameterModelBase::silent);
        // The default frequency is also published as a property so clients can tell the band's
        // starting point.
        state->frequency.parameter.setProperty (IDs::defaultValue, defaults.frequency, nullptr);

        for (const auto slot : Vocabulary::sampleRateIndices)
        {
            auto coefficients = std::make_unique<shared::ParameterModel<juce::String>> (
                bandNode, coefficientModel, Vocabulary::coefficientParameterName (slot));

            if (unit != nullptr)
                coefficients->onChange = [this, channel, band, slot] (juce::String text)
                { uploadCoefficients (channel, band, slot, text); };

            // One coefficient text param per band and sample-rate slot, found later through
            // coefficientKey.
            coefficientParams[coefficientKey (slot, channel, band)] = std::move (coefficients);
        }

        if (unit != nullptr)
            state->onChange = [this, channel, band] { bandChanged (channel, band); };

        node.appendChild (bandNode, nullptr);
        // Keyed as channel << 8 | band, the same packing getFilterState uses.
        filterStates[(uint32_t) (channel << 8 | band)] = std::move (state);
    }
}

// Returns null for a channel or band that was never built; callers skip such bands.
VexRoomCorrectionModel::FilterState* VexRoomCorrectionModel::getFilterState (uint16_t channel, uint8_t band) const
{
    const auto found = filterStates.find ((uint32_t) (channel << 8 | band));
    return found != filterStates.end() ? found->second.get() : nullptr;
}

shared::ParameterModel<juce::String>* VexRoomCorrectionModel::coefficientParameter (int slot, int channel,
                                                                                    int band) const
{
    const auto found = coefficientParams.find (coefficientKey (slot, channel, band));
    return found != coefficientParams.end() ? found->second.get() : nullptr;
}

// Hands the channel's bands, bounded by flagshipVisibleLimit, and the chosen count to
// VisibleFilterBands::show.
void VexRoomCorrectionModel::setVisibleFilterBands (uint8_t channel, int count)
{
    VisibleFilterBands::show (VisibleFilterBands::userBands (filterStates, channel, Vocabulary::flagshipVisibleLimit),
                              count);
}

// Re-applies the channel's addFilterBand count after a band edit; channels without that param are
// skipped.
void VexRoomCorrectionModel::updateCurrentVisibleFilters (uint8_t channel)
{
    if (const auto found = addFilterBandParams.find (channel); found != addFilterBandParams.end())
        VisibleFilterBands::keepCount (
            VisibleFilterBands::userBands (filterStates, channel, Vocabulary::flagshipVisibleLimit), *found->second);
}

// Writes the band's memory block, then recomputes coefficient text for every sample-rate slot from
// the same type, frequency, gain and Q.
void VexRoomCorrectionModel::bandChanged (int channel, int band)
{
    auto* state = getFilterState ((uint16_t) channel, (uint8_t) band);

    if (state == nullptr || roomCorrectionUnit == nullptr)
        return;

    const auto type = state->type.currentValue;
    const auto frequency = state->frequency.currentValue;
    const auto gain = state->gain.currentValue;
    // Kept apart from gain because only the coefficients use the halved gain; the block keeps the
    // full gain: 6 dB in the block, 3 dB in each section's coefficients.
    auto coefficientGain = gain;

    FilterMemBlock block;
    block.type = (uint8_t) type;
    block.frequency = (uint16_t) frequency;
    block.gain = FilterMemBlock::toField (gain);

    // First-order shelves have no Q; the high shelf of band 18 runs as two half-gain sections.
    if (type == FilterIds::highShelf1stOrder || type == FilterIds::lowShelf1stOrder)
    {
        // Set silently, so forcing Q does not fire the band's onChange and re-enter this method.
        state->quality.setValue (0.707f, ParameterModelBase::silent);
        state->setQualityEditable (false);

        if (type == FilterIds::highShelf1stOrder)
            coefficientGain = gain / 2.0f;
    }
    else
    {
        state->setQualityEditable (true);
    }

    // Read only after the shelf step, so a first-order shelf sends 0.707 in both block and
    // coefficients rather than its previous Q.
    const auto quality = state->quality.currentValue;
    block.q = FilterMemBlock::toField (quality);
    writeBlock (roomCorrectionUnit, blockAddress (channel, band), block, __LINE__);

    // Slot's sample rate comes from Vocabulary::SAMPLE_RATES; each slot gets its own coefficients
    // for the same filter.
    for (const auto slot : Vocabulary::sampleRateIndices)
    {
        shared::Filter::BiquadCoefficients coefficients{};
        shared::Filter::calculateBiquadFilter ((float) Vocabulary::SAMPLE_RATES[(size_t) slot],
                                               (FilterIds::FilterTypeId) type, (float) frequency, coefficientGain,
                                               quality, coefficients);
        const auto text = FilterCoefficientForms::toText (coefficients.data(), coefficients.size(), 0);

        if (auto* parameter = coefficientParameter (slot, channel, band))
            parameter->setValue (text, ParameterModelBase::forced);

        // For a first-order high shelf in band 18 the same text also goes to band 19, so both
        // sections carry the half-gain coefficients.
        if (type == FilterIds::highShelf1stOrder && band == 18)
            if (auto* parameter = coefficientParameter (slot, channel, 19))
                parameter->setValue (text, ParameterModelBase::forced);
    }

    updateCurrentVisibleFilters ((uint8_t) channel);
}

// Parses the text and writes it to the slot's coefficient memory for that band; unparsable text
// sends nothing.
void VexRoomCorrectionModel::uploadCoefficients (int channel, int band, int slot, const juce::String& text)
{
    const auto numbers = FilterCoefficientForms::parse (text);

    if (!numbers || roomCorrectionUnit == nullptr)
        return;

    shared::Filter::BiquadCoefficients coefficients{};

    // Extra numbers are ignored and missing ones stay 0: text with three numbers fills the first
    // three coefficients only.
    for (size_t i = 0; i < coefficients.size() && i < numbers->size(); ++i)
        coefficients[i] = (*numbers)[i];

    const auto bytes = FilterCoefficientForms::toDeviceBytes (coefficients);
    checkWrite (roomCorrectionUnit->sendSetMemRequest (coefficientAddress (channel, slot, band), bytes.data(),
                                                       (unsigned int) bytes.size()),
                __LINE__);
}

// A nonzero mode re-sends the stored coefficient text of every band and slot; mode 0 rebuilds each
// band from its filter params through bandChanged.
void VexRoomCorrectionModel::coefficientModeChanged (int channel, int value)
{
    if (value != 0)
    {
        for (int band = 0; band < bands; ++band)
            for (const auto slot : Vocabulary::sampleRateIndices)
                if (auto* parameter = coefficientParameter (slot, channel, band))
                    uploadCoefficients (channel, band, slot, parameter->currentValue);

        return;
    }

    // Band 19 follows band 18 when that is a first-order high shelf, so it is not re-sent alone.
    for (int band = 0; band < bands - 1; ++band)
        bandChanged (channel, band);
}

// Both crossover sections get the same type and frequency and differ only in the Q field taken
// from crossoverQualities. Disabled gives bypass, the sub channel a low pass, every other channel
// a high pass.
void VexRoomCorrectionModel::updateUnitFilterState (UacLib::UacAudioUnitBase* unit, uint8_t channel,
                                                    int subChannelToUse)
{
    const auto enabled = crossoverEnabledParams.find (channel);
    const auto frequency = crossoverParams.find (channel);

    if (unit == nullptr || enabled == crossoverEnabledParams.end() || frequency == crossoverParams.end())
        return;

    FilterMemBlock block;
    block.type = (uint8_t) (enabled->second->currentValue == 0 ? FilterIds::bypass
                            : channel == subChannelToUse       ? FilterIds::lowPass2ndOrder
                                                               : FilterIds::highPass2ndOrder);
    block.frequency = (uint16_t) frequency->second->currentValue;

    // Example: channel 3, enabled at 80 Hz, not the sub, writes two second-order high-pass blocks
    // at 0x0314 and 0x0315.
    for (int section = 0; section < 2; ++section)
    {
        block.q = crossoverQualities[section];
        writeBlock (unit, blockAddress (channel, crossoverBlock + section), block, __LINE__);
    }
}

// A failed read leaves the param as it was; asFlag folds any nonzero value to 1. The value is set
// silently so it is not sent back.
void VexRoomCorrectionModel::readInto (IntParameter* parameter, uint8_t selector, uint16_t channel, bool asFlag)
{
    if (parameter == nullptr)
        return;

    if (const auto value = UacControlReader::read (roomCorrectionUnit, selector, (uint8_t) channel,
                                                   UacControlReader::fourBytes, __FILE__, __LINE__))
        parameter->setValue (asFlag ? (*value != 0 ? 1 : 0) : *value, ParameterModelBase::silent);
}

// Routes a device change on the room-correction unit to a read of the matching control or memory.
void VexRoomCorrectionModel::roomCorrectionChanged (const UacLib::UacUnitControlId& control)
{
    const auto channel = (int) control.channel;
    const auto selector = control.controlSelector;

    // Channels beyond the ones built are ignored.
    if (channel > numChannels)
        return;

    // Bypass is handled before the channel check because channel 0 carries the unit-wide bypass.
    if (selector == bypassSelector)
    {
        const auto found = bypassParams.find (channel);
        readInto (found != bypassParams.end() ? found->second.get() : nullptr, selector, (uint16_t) channel, false);
        return;
    }

    // Every other selector belongs to a channel from 1 up.
    if (channel < 1)
        return;

    if (selector == coefficientModeSelector)
        readInto (coefficientModeParams[channel].get(), selector, (uint16_t) channel, false);
    else if (selector == eqBypassSelector)
        readInto (eqBypassParams[channel].get(), selector, (uint16_t) channel, false);
    else if (selector == coefficientsChangedSelector)
        updateCoefficients (roomCorrectionUnit, channel);
    else if (selector >= firstBlockSelector && selector <= lastBlockSelector)
        readBlocks (channel);
}

// Reads all the channel's blocks in one memory request and sets the band params and crossover from
// them silently, so nothing is written back.
void VexRoomCorrectionModel::readBlocks (int channel)
{
    uint8_t bytes[channelBlocksBytes]{};
    unsigned int received = 0;
    const auto status = roomCorrectionUnit->sendGetMemRequest (blockAddress (channel, 0), bytes,
                                                               (unsigned int) channelBlocksBytes, received);

    // A failed or short read sets nothing of the channel.
    if (status != UacLib::ReturnStatus::success || received != (unsigned int) channelBlocksBytes)
    {
        UsbErrorLog::write (status != UacLib::ReturnStatus::success ? status : UacLib::ReturnStatus::error, __FILE__,
                            __LINE__);
        return;
    }

    // Counts parametric bands; that count becomes the channel's addFilterBand value.
    int visible = 0;

    for (int band = 0; band < bands; ++band)
    {
        auto* state = getFilterState ((uint16_t) channel, (uint8_t) band);
        const auto block = FilterMemBlock::fromBytes (bytes + band * (int) FilterMemBlock::size, FilterMemBlock::size);

        if (state == nullptr || !block)
            continue;

        visible += block->type == FilterIds::parametric ? 1 : 0;
        // Q is editable except on first-order shelves, the same rule bandChanged applies.
        state->setQualityEditable (block->type != FilterIds::lowShelf1stOrder &&
                                   block->type != FilterIds::highShelf1stOrder);
        state->set (block->type, block->frequency, FilterMemBlock::fromField (block->gain),
                    FilterMemBlock::fromField (block->q), ParameterModelBase::silent);
    }

    addFilterBandParams[channel]->setValue (visible, ParameterModelBase::silent);

    // The crossover is read from block 20 only; both sections carry the same type and frequency
    // when written here.
    const auto crossover =
        FilterMemBlock::fromBytes (bytes + crossoverBlock * (int) FilterMemBlock::size, FilterMemBlock::size);
    crossoverParams[channel]->setValue ((int) crossover->frequency, ParameterModelBase::silent);
    crossoverEnabledParams[channel]->setValue (crossover->type == FilterIds::bypass ? 0 : 1,
                                               ParameterModelBase::silent);
}

// Reads each slot's coefficients for all bands in one request and sets their text silently. A
// failed or short read stops the loop, so earlier slots keep the values just read and later slots
// keep their old text.
void VexRoomCorrectionModel::updateCoefficients (UacLib::UacAudioUnitBase* unit, int channel)
{
    if (unit == nullptr)
        return;

    for (const auto slot : Vocabulary::sampleRateIndices)
    {
        uint8_t bytes[slotCoefficientBytes]{};
        unsigned int received = 0;
        const auto status = unit->sendGetMemRequest (coefficientAddress (channel, slot, 0), bytes,
                                                     (unsigned int) slotCoefficientBytes, received);

        if (status != UacLib::ReturnStatus::success || received != (unsigned int) slotCoefficientBytes)
        {
            UsbErrorLog::write (status != UacLib::ReturnStatus::success ? status : UacLib::ReturnStatus::error,
                                __FILE__, __LINE__);
            return;
        }

        for (int band = 0; band < bands; ++band)
        {
            auto values = FilterCoefficientForms::fromDeviceBytes (bytes + band * coefficientBytes, 5);
            // The device holds the feedback coefficients negated (0.0 - x keeps a zero unsigned).
            values[3] = 0.0 - values[3];
            values[4] = 0.0 - values[4];

            if (auto* parameter = coefficientParameter (slot, channel, band))
                parameter->setValue (FilterCoefficientForms::toReadBackText (values), ParameterModelBase::silent);
        }
    }
}

// Only the attenuation selector is read; FixedPointValue::fromDevice turns the raw two-byte value
// back into decibels for crossoverAtten.
void VexRoomCorrectionModel::outputChanged (const UacLib::UacUnitControlId& control)
{
    if (control.controlSelector != attenuationSelector)
        return;

    UacControlReader::readThenApply<float> (
        outputUnit, attenuationSelector, 0, UacControlReader::twoBytes, *crossoverAttenParam,
        [] (int raw) { return FixedPointValue::fromDevice (raw); }, __FILE__, __LINE__);
}
