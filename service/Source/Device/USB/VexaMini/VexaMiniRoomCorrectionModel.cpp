/*
 * Keeps a three-channel room-correction tree and the device's vendor parameters in step in both
 * directions. The constructor creates the value models, builds each channel's parameters and band
 * states through buildChannel, and registers device keys with watch, which reads each key once at
 * once and again whenever the synchroniser reports it. Edits flow out through parameter onChange
 * callbacks. A band edit runs filterParametersUpdated, which writes the band's block and then
 * calls setFilterCoefsFromState, whose coefficient text reaches the device through
 * handleCoefficientUpdate; crossover edits write four sections through updateCrossoverFilter.
 * Device reports come in through bandReported, coefficientsReported and the flag readers, which
 * set parameters silently so nothing is echoed back.
 */
#include "Device/USB/VexaMini/VexaMiniRoomCorrectionModel.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "Device/USB/Common/FilterCoefficientForms.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/RoomCorrectionValueModels.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "Device/USB/Common/VisibleFilterBands.h"
#include "eq/Filter.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;
namespace FilterIds = shared::FilterIds;
using shared::ParameterModelBase;

namespace
{
// User bands per channel; crossover sections take the indexes that follow the bands, so with 20
// bands sections 0 to 3 are indexes 20 to 23 and coefficient ids 49 to 52.
constexpr int bands = RoomCorrectionVocabulary::bandsPerChannel;
// Every coefficient set, biquad or state-variable, is computed at this rate, whatever the filter
// frequency.
constexpr float sampleRate = 96000.0f;

// Vendor parameters: (type, instance, id).
constexpr uint8_t systemType = 0;
constexpr uint8_t syncId = 4;
constexpr uint8_t globalType = 5;
constexpr uint8_t attenuationId = 4;
constexpr uint8_t globalBypassId = 6;
constexpr uint8_t filterModelId = 12;
constexpr uint8_t channelType = 2;
// Band b's block id is firstBlockId + b, so bands 0 to 19 use ids 5 to 24;
// upgradeFiltersFromOldProfileData reads ids 22 to 24 as the blocks of bands 17 to 19.
constexpr uint8_t firstBlockId = 5;
// Crossover section s (0 to 3) is written to id firstSectionId + s, that is ids 25 to 28.
constexpr uint8_t firstSectionId = 25;
// The third crossover section (firstSectionId + 2); only LEFT and RIGHT watch it, and
// updateCrossoverParameters takes the crossover frequency and on/off state from it.
constexpr uint8_t readBackSectionId = 27;
// Coefficients of band or section index i go to id firstCoefficientsId + i.
constexpr uint8_t firstCoefficientsId = 29;
constexpr uint8_t coefficientModeId = 53;
constexpr uint8_t bypassId = 54;
constexpr uint8_t eqBypassId = 55;

// Channel numbers run 1 to 3; SUB has no crossover parameters and is the only channel with
// eqControlsAvailable.
constexpr int subChannel = 3;

// One crossover section: the type written while the crossover is enabled, the type written while
// it is disabled, and a raw Q field that is copied into the block without conversion.
struct Section
{
    uint8_t onType, offType;
    int16_t q;
};

// Two Butterworth sections make the fourth-order high pass (1, 2) and low pass (3, 4).
constexpr Section sections[] = {{3, 11, 139}, {3, 11, 334}, {1, 14, 139}, {1, 14, 334}};

// Channels count from 1 in the tree and instances count from 0 on the device: channel 3 (SUB) is
// instance 2.
uint8_t instanceOf (int channel)
{
    return (uint8_t) (channel - 1);
}

// Relies on the shelf ids sitting contiguously in FilterIds, from lowShelf1stOrder to
// highShelf2ndOrder.
bool isShelf (int type)
{
    return type >= FilterIds::lowShelf1stOrder && type <= FilterIds::highShelf2ndOrder;
}

// Only second-order shelves fix their Q; bandReported then forces 0.707, and both bandReported and
// filterParametersUpdated make Q read-only.
bool locksQuality (int type)
{
    return type == FilterIds::lowShelf2ndOrder || type == FilterIds::highShelf2ndOrder;
}
} // namespace

// Both arrays are indexed with channel - 1, so their entry order must follow channel numbers 1 to
// 3.
const juce::StringArray VexaMiniRoomCorrectionModel::channelNames{"LEFT", "RIGHT", "SUB"};
const juce::StringArray VexaMiniRoomCorrectionModel::smpteOutputNames{"L", "R", "SUB"};

// Type, frequency, gain and quality for bands 0 to 19; entries 16 and 18 are identical, as are 17
// and 19, matching the shelf pairs whose gain setFilterCoefsFromState splits.
const std::array<RoomCorrectionVocabulary::DefaultFilterState, RoomCorrectionVocabulary::bandsPerChannel>
    VexaMiniRoomCorrectionModel::defaultFilterStates{
        {{8, 60, 0.0f, 2.0f},     {8, 150, 0.0f, 2.0f},     {8, 360, 0.0f, 2.0f},    {8, 870, 0.0f, 2.0f},
         {8, 2200, 0.0f, 2.0f},   {8, 5400, 0.0f, 2.0f},    {11, 6000, 0.0f, 2.0f},  {11, 6400, 0.0f, 2.0f},
         {11, 7000, 0.0f, 2.0f},  {11, 8000, 0.0f, 2.0f},   {11, 9000, 0.0f, 2.0f},  {11, 10000, 0.0f, 2.0f},
         {11, 11000, 0.0f, 2.0f}, {11, 12000, 0.0f, 2.0f},  {11, 13000, 0.0f, 2.0f}, {11, 14000, 0.0f, 2.0f},
         {5, 25, 0.0f, 0.707f},   {7, 12800, 0.0f, 0.707f}, {5, 25, 0.0f, 0.707f},   {7, 12800, 0.0f, 0.707f}}};

// Adds the band's visible flag, kept as the visible property of the same band node, to the shared
// type, frequency, gain and quality state.
VexaMiniRoomCorrectionModel::FilterState::FilterState (juce::ValueTree band, Model typeModel, Model frequencyModel,
                                                       Model gainModel, Model qualityModel, Model onOffModel)
    : RoomCorrectionFilterState (band, std::move (typeModel), std::move (frequencyModel), std::move (gainModel),
                                 std::move (qualityModel))
    , visible (band, std::move (onOffModel), IDs::visible)
{
}

VexaMiniRoomCorrectionModel::VexaMiniRoomCorrectionModel (juce::ValueTree& state,
                                                          shared::ValueModelService& valueModels,
                                                          CorvaneDeviceControlsManager* controls,
                                                          CorvaneDeviceSynchroniser* changes)
    : roomCorrection (IDs::RoomCorrection)
    , controlsManager (controls)
    , synchroniser (changes)
{
    // Every watch below calls its handler immediately, and every handler reads through
    // controlsManager, so it must be non-null before the first one runs.
    jassert (controlsManager != nullptr);

    // Caps the visible bands at visibleLimit (6) in the tree; the same limit is passed to
    // VisibleFilterBands.
    roomCorrection.setProperty (IDs::maxNumFilterBands, visibleLimit, nullptr);
    state.appendChild (roomCorrection, nullptr);

    // All value models are created before any parameter, because each parameter is bound to its
    // model when it is constructed.
    onOffModel = valueModels.getValueModel (UsbDeviceInterface::onOffValueModelId);
    visibleBandsModel =
        RoomCorrectionValueModels::createVisibleBandsValueModel (valueModels, visibleLimit, visibleLimit);
    attenuationModel = RoomCorrectionValueModels::createCrossoverAttenuationValueModel (valueModels);
    typeModel = RoomCorrectionValueModels::createFilterTypeValueModel (valueModels);
    frequencyModel = RoomCorrectionValueModels::createFilterFrequencyValueModel (valueModels);
    crossoverFrequencyModel = RoomCorrectionValueModels::createCrossoverFrequencyValueModel (valueModels);
    gainModel = RoomCorrectionValueModels::createFilterGainValueModel (valueModels);
    qualityModel = RoomCorrectionValueModels::createFilterQualityValueModel (valueModels);
    coefficientModel = RoomCorrectionValueModels::createCoefficientTextValueModel (valueModels);
    filterModelModel = valueModels.createValueModel (ValueModelDescription::lookup ({"BIQUAD", "SVF"}));

    syncParam = std::make_unique<IntParameter> (roomCorrection, onOffModel, IDs::Sync);
    // coefficientModeParams is still empty here, so this first syncChanged call reads only the
    // sync value; later sync reports also re-read every channel's coefficient mode.
    watch (ControlKey::vendor (systemType, syncId, 0), [this] { syncChanged(); });

    crossoverAttenParam =
        std::make_unique<shared::ParameterModel<float>> (roomCorrection, attenuationModel, IDs::crossoverAtten);
    // Outgoing values are converted to the device's fixed-point form; the read-back below sets the
    // value silently, so it is not written again.
    crossoverAttenParam->onChange = [this] (float decibels)
    { controlsManager->setParameterValue (globalType, 0, attenuationId, FixedPointValue::toDevice (decibels)); };
    watch (ControlKey::vendor (globalType, attenuationId, 0),
           [this]
           {
               // The value arrives as 32 bits and only the low 16 are taken as a signed number: a
               // raw 0x0001FFFF keeps 0xFFFF, which is -1 before fromDevice.
               if (const auto raw = controlsManager->readParameterValue<uint32_t> (globalType, 0, attenuationId))
                   crossoverAttenParam->setValue (FixedPointValue::fromDevice ((int16_t) (*raw & 0xFFFF)),
                                                  ParameterModelBase::silent);
           });

    // Slot 0 of bypassParams holds the global bypass; slots 1 to 3 hold the per-channel bypasses
    // that buildChannel adds.
    auto& globalBypass = bypassParams[0] = std::make_unique<IntParameter> (roomCorrection, onOffModel, IDs::bypass);
    globalBypass->onChange = [this] (int on)
    { controlsManager->setParameterValue (globalType, 0, globalBypassId, (uint8_t) (on != 0 ? 7 : 0)); };
    watch (ControlKey::vendor (globalType, globalBypassId, 0),
           [this] { readFlag (bypassParams[0].get(), globalType, 0, globalBypassId); });

    // Selects biquad (0) or state-variable (non-zero) coefficients in setFilterCoefsFromState; a
    // change only writes the device setting and does not recompute coefficients already sent.
    filterModelParam = std::make_unique<IntParameter> (roomCorrection, filterModelModel, IDs::filterModel);
    filterModelParam->onChange = [this] (int model)
    { controlsManager->setParameterValue (globalType, 0, filterModelId, model); };
    watch (ControlKey::vendor (globalType, filterModelId, 0),
           [this]
           {
               if (const auto model = controlsManager->readParameterValue<uint8_t> (globalType, 0, filterModelId))
               {
                   juce::Logger::writeToLog (juce::String ("Using filter model: ") + (*model != 0 ? "SVF" : "BIQUAD"));
                   // The device value is stored as it is; any non-zero value counts as SVF here
                   // and in setFilterCoefsFromState.
                   filterModelParam->setValue ((int) *model, ParameterModelBase::silent);
               }
           });

    // All channels are built before any of them is watched, because each handler runs at once and
    // uses that channel's parameters and band states.
    for (int channel = 1; channel <= numChannels; ++channel)
        buildChannel (channel);

    for (int channel = 1; channel <= numChannels; ++channel)
    {
        const auto instance = instanceOf (channel);
        watch (ControlKey::vendor (channelType, bypassId, instance),
               [this, channel, instance] { readFlag (bypassParams[channel].get(), channelType, instance, bypassId); });
        // The coefficient mode is watched before the bands, because bandReported checks
        // coefficientModeParams[channel] when it decides on the old-profile upgrade and needs the
        // device value by then.
        watch (ControlKey::vendor (channelType, coefficientModeId, instance),
               [this, channel] { coefficientModeChanged (channel); });
        watch (ControlKey::vendor (channelType, eqBypassId, instance), [this, channel, instance]
               { readFlag (eqBypassParams[channel].get(), channelType, instance, eqBypassId); });
        // Starts the visible-band count at 0, silently, before the band reads below; each of those
        // reads ends in updateCurrentVisibleFilters against this parameter.
        addFilterBandParams[channel]->setValue (0, ParameterModelBase::silent);

        // Band 16's first read can run upgradeFiltersFromOldProfileData, which rewrites bands 16
        // to 19 with notification; bands 17 to 19 are read after that in this loop.
        for (int band = 0; band < bands; ++band)
        {
            watch (ControlKey::vendor (channelType, (uint8_t) (firstBlockId + band), instance),
                   [this, channel, band] { bandReported (channel, band); });
            watch (ControlKey::vendor (channelType, (uint8_t) (firstCoefficientsId + band), instance),
                   [this, channel, band] { coefficientsReported (channel, band); });
        }

        // SUB has no crossover, so it watches no section read-back.
        if (channel != subChannel)
            watch (ControlKey::vendor (channelType, readBackSectionId, instance),
                   [this, channel] { updateCrossoverParameters ((uint8_t) channel); });
    }
}

VexaMiniRoomCorrectionModel::~VexaMiniRoomCorrectionModel() = default;

// Calls the handler once to take the current device value, then, when a synchroniser exists,
// stores a copy under the vendor key; without a synchroniser this first read is the only one.
void VexaMiniRoomCorrectionModel::watch (uint32_t key, const Handler& handler)
{
    handler();

    if (synchroniser != nullptr)
        synchroniser->handlers.emplace (key, [handler] (int) { handler(); });
}

// Creates the Channel node, its per-channel parameters and its band states with their coefficient
// texts; the onChange lambdas capture channel and instance by value, so each writes to its own
// device instance.
void VexaMiniRoomCorrectionModel::buildChannel (int channel)
{
    juce::ValueTree node (IDs::Channel);
    node.setProperty (IDs::index, channel, nullptr)
        .setProperty (IDs::name, channelNames[channel - 1], nullptr)
        .setProperty (IDs::smpteName, smpteOutputNames[channel - 1], nullptr);
    roomCorrection.appendChild (node, nullptr);
    const auto instance = instanceOf (channel);

    // Only SUB carries eqControlsAvailable; it starts at 1, and coefficientModeChanged later sets
    // it to the inverse of the coefficient mode.
    if (channel == subChannel)
    {
        eqControlsParams[channel] = std::make_unique<IntParameter> (node, onOffModel, IDs::eqControlsAvailable);
        eqControlsParams[channel]->setValue (1, ParameterModelBase::silent);
    }

    auto& coefficientMode = coefficientModeParams[channel] =
        std::make_unique<IntParameter> (node, onOffModel, IDs::coefficientMode);
    coefficientMode->onChange = [this, instance] (int value)
    { controlsManager->setParameterValue (channelType, instance, coefficientModeId, value); };

    // A change of either the crossover frequency or its enable rebuilds all four sections, because
    // updateCrossoverFilter reads the current value of both.
    if (channel != subChannel)
    {
        auto& crossover = crossoverParams[channel] =
            std::make_unique<IntParameter> (node, crossoverFrequencyModel, IDs::crossover);
        auto& enabled = crossoverEnabledParams[channel] =
            std::make_unique<IntParameter> (node, onOffModel, IDs::crossoverEnabled);
        crossover->onChange = [this, channel] (int) { updateCrossoverFilter (channel); };
        enabled->onChange = [this, channel] (int) { updateCrossoverFilter (channel); };
    }

    auto& eqBypass = eqBypassParams[channel] = std::make_unique<IntParameter> (node, onOffModel, IDs::eqBypass);
    eqBypass->onChange = [this, instance] (int on)
    { controlsManager->setParameterValue (channelType, instance, eqBypassId, (uint8_t) (on != 0 ? 4 : 0)); };

    auto& bypass = bypassParams[channel] = std::make_unique<IntParameter> (node, onOffModel, IDs::bypass);
    bypass->onChange = [this, instance] (int on)
    { controlsManager->setParameterValue (channelType, instance, bypassId, (uint8_t) (on != 0 ? 7 : 0)); };

    // A change of the visible-band count is applied through setVisibleFilterBands; the silent set
    // in the constructor does not reach it.
    auto& add = addFilterBandParams[channel] =
        std::make_unique<IntParameter> (node, visibleBandsModel, IDs::addFilterBand);
    add->onChange = [this, channel] (int count) { setVisibleFilterBands ((uint8_t) channel, count); };

    for (int band = 0; band < bands; ++band)
    {
        juce::ValueTree bandNode (IDs::Band);
        bandNode.setProperty (IDs::index, band, nullptr);

        auto state =
            std::make_unique<FilterState> (bandNode, typeModel, frequencyModel, gainModel, qualityModel, onOffModel);
        // Defaults are applied silently and before onChange is assigned, so building the tree
        // writes nothing to the device.
        const auto& defaults = defaultFilterStates[(size_t) band];
        state->set (defaults.type, defaults.frequency, defaults.gain, defaults.quality, ParameterModelBase::silent);
        state->visible.setValue (1, ParameterModelBase::silent);
        state->frequency.parameter.setProperty (IDs::defaultValue, defaults.frequency, nullptr);

        auto coefficients =
            std::make_unique<shared::ParameterModel<juce::String>> (bandNode, coefficientModel, IDs::coef96);
        coefficients->onChange = [this, channel, band] (juce::String text)
        { handleCoefficientUpdate ((uint8_t) channel, band, text); };
        state->onChange = [this, channel, band] { filterParametersUpdated (channel, band); };

        node.appendChild (bandNode, nullptr);
        // Key channel << 8 | band: channel 2, band 5 gives 0x205 (517); the same key finds the
        // band's coefficient text in coefficientParams.
        filterStates[(uint32_t) (channel << 8 | band)] = std::move (state);
        coefficientParams[(uint32_t) (channel << 8 | band)] = std::move (coefficients);
    }
}

// Returns null for any pair that was never built, for example band 20 of any channel or channel 0.
VexaMiniRoomCorrectionModel::FilterState* VexaMiniRoomCorrectionModel::getFilterState (uint16_t channel,
                                                                                       uint8_t band) const
{
    const auto found = filterStates.find ((uint32_t) (channel << 8 | band));
    return found != filterStates.end() ? found->second.get() : nullptr;
}

shared::ParameterModel<juce::String>* VexaMiniRoomCorrectionModel::coefficientParameter (int channel, int band) const
{
    const auto found = coefficientParams.find ((uint32_t) (channel << 8 | band));
    return found != coefficientParams.end() ? found->second.get() : nullptr;
}

void VexaMiniRoomCorrectionModel::setVisibleFilterBands (uint8_t channel, int count)
{
    VisibleFilterBands::show (VisibleFilterBands::userBands (filterStates, channel, visibleLimit), count);
}

// Does nothing for a channel without an addFilterBand parameter; otherwise re-applies that
// parameter's count to the channel's user bands.
void VexaMiniRoomCorrectionModel::updateCurrentVisibleFilters (uint8_t channel)
{
    if (const auto found = addFilterBandParams.find (channel); found != addFilterBandParams.end())
        VisibleFilterBands::keepCount (VisibleFilterBands::userBands (filterStates, channel, visibleLimit),
                                       *found->second);
}

// A null parameter is skipped and a failed read leaves the parameter as it is; any non-zero byte
// reads as 1.
void VexaMiniRoomCorrectionModel::readFlag (IntParameter* parameter, uint8_t type, uint8_t instance, uint8_t id)
{
    if (parameter == nullptr)
        return;

    if (const auto value = controlsManager->readParameterValue<uint8_t> (type, instance, id))
        parameter->setValue (*value != 0 ? 1 : 0, ParameterModelBase::silent);
}

// Re-reads the sync value and every built channel's coefficient mode; unlike
// coefficientModeChanged, it leaves SUB's eqControlsAvailable untouched.
void VexaMiniRoomCorrectionModel::syncChanged()
{
    if (const auto value = controlsManager->readParameterValue<uint32_t> (systemType, 0, syncId))
    {
        juce::Logger::writeToLog ("Profile Sync: " + juce::String (*value));
        syncParam->setValue ((int) *value, ParameterModelBase::silent);
    }

    for (auto& [channel, parameter] : coefficientModeParams)
    {
        juce::Logger::writeToLog ("sync-Get coef mode output: " + juce::String (channel));

        if (const auto value =
                controlsManager->readParameterValue<uint8_t> (channelType, instanceOf (channel), coefficientModeId))
        {
            const auto flag = *value != 0 ? 1 : 0;
            juce::Logger::writeToLog ("sync-value: " + juce::String (flag));
            parameter->setValue (flag, ParameterModelBase::silent);
        }
    }
}

// Silently mirrors the device's coefficient mode and, for SUB, makes EQ controls available only
// while the mode is off: mode 1 gives eqControlsAvailable 0.
void VexaMiniRoomCorrectionModel::coefficientModeChanged (int channel)
{
    const auto value =
        controlsManager->readParameterValue<uint8_t> (channelType, instanceOf (channel), coefficientModeId);

    if (!value)
        return;

    const auto on = *value != 0 ? 1 : 0;
    coefficientModeParams[channel]->setValue (on, ParameterModelBase::silent);

    if (const auto found = eqControlsParams.find (channel); found != eqControlsParams.end())
        found->second->setValue (1 - on, ParameterModelBase::silent);
}

// Reads into a zeroed buffer; a failed, shorter or longer answer gives nullopt.
std::optional<FilterMemBlock> VexaMiniRoomCorrectionModel::readBlock (int channel, uint8_t id)
{
    uint8_t bytes[FilterMemBlock::size]{};
    const auto count =
        controlsManager->getParameterValue (channelType, instanceOf (channel), id, bytes, sizeof (bytes));

    // Only a whole block is a block.
    if (count != (int) FilterMemBlock::size)
        return std::nullopt;

    return FilterMemBlock::fromBytes (bytes, sizeof (bytes));
}

void VexaMiniRoomCorrectionModel::writeBlock (int channel, uint8_t id, const FilterMemBlock& block)
{
    const auto bytes = block.toBytes();
    controlsManager->setParameterValue (channelType, instanceOf (channel), id, bytes.data(), bytes.size());
}

// Loads the band from its device block silently, so nothing is written back; a missing state or an
// incomplete block leaves everything unchanged, the visible count included.
void VexaMiniRoomCorrectionModel::bandReported (int channel, int band)
{
    auto* state = getFilterState ((uint16_t) channel, (uint8_t) band);
    const auto block = readBlock (channel, (uint8_t) (firstBlockId + band));

    if (state == nullptr || !block)
        return;

    // Second-order shelves run at a fixed Q.
    const auto locked = locksQuality (block->type);
    state->setQualityEditable (!locked);
    // For locked types the device's Q field is ignored and 0.707 is used.
    state->quality.setValue (locked ? 0.707f : FilterMemBlock::fromField (block->q), ParameterModelBase::silent);
    state->type.setValue ((int) block->type, ParameterModelBase::silent);
    state->frequency.setValue ((int) block->frequency, ParameterModelBase::silent);
    state->gain.setValue (FilterMemBlock::fromField (block->gain), ParameterModelBase::silent);

    // Older profiles kept their shelves in the blocks of bands 17 to 19 and left band 16 bypassed.
    if (coefficientModeParams[channel]->currentValue == 0 && band == 16 && block->type == FilterIds::bypass)
        upgradeFiltersFromOldProfileData (channel);

    updateCurrentVisibleFilters ((uint8_t) channel);
}

// Reads the blocks of bands 17, 18 and 19 (ids 22 to 24); if any of the three reads fails, no band
// changes.
void VexaMiniRoomCorrectionModel::upgradeFiltersFromOldProfileData (int channel)
{
    auto lowShelf = readBlock (channel, 22);
    const auto highShelf = readBlock (channel, 23);
    const auto secondHighShelf = readBlock (channel, 24);

    if (!lowShelf || !highShelf || !secondHighShelf)
        return;

    // The low shelf goes to both band 16 and band 18, so its gain field is halved first; integer
    // division truncates toward zero, so 5 becomes 2 and -5 becomes -2.
    lowShelf->gain = (int16_t) (lowShelf->gain / 2);

    const std::pair<int, FilterMemBlock> moves[] = {
        {16, *lowShelf}, {18, *lowShelf}, {17, *highShelf}, {19, *secondHighShelf}};

    // Sets each band with notification, so its onChange runs filterParametersUpdated and writes
    // the moved block and its coefficients to the device.
    for (const auto& [band, block] : moves)
        if (auto* state = getFilterState ((uint16_t) channel, (uint8_t) band))
            state->set (block.type, block.frequency, FilterMemBlock::fromField (block.gain),
                        FilterMemBlock::fromField (block.q), ParameterModelBase::notifyOnChange);
}

// Builds the band's block from the state's current values, writes it, then computes the
// coefficients; this order matters because setFilterCoefsFromState may halve block.gain, and only
// the coefficients should see the half.
void VexaMiniRoomCorrectionModel::filterParametersUpdated (int channel, int band)
{
    auto* state = getFilterState ((uint16_t) channel, (uint8_t) band);

    if (state == nullptr)
        return;

    FilterMemBlock block;
    block.type = (uint8_t) state->type.currentValue;
    block.flag = 1;
    block.frequency = (uint16_t) state->frequency.currentValue;
    block.gain = FilterMemBlock::toField (state->gain.currentValue);
    block.q = FilterMemBlock::toField (state->quality.currentValue);

    state->setQualityEditable (!locksQuality (block.type));
    writeBlock (channel, (uint8_t) (firstBlockId + band), block);
    setFilterCoefsFromState (channel, band, block);
    updateCurrentVisibleFilters ((uint8_t) channel);
}

// The crossover counts as enabled when the read-back section's type is anything but
// FilterIds::mute; a failed or partial read leaves both parameters unchanged.
void VexaMiniRoomCorrectionModel::updateCrossoverParameters (uint8_t channel)
{
    const auto block = readBlock (channel, readBackSectionId);

    if (!block)
        return;

    if (const auto found = crossoverParams.find (channel); found != crossoverParams.end())
        found->second->setValue ((int) block->frequency, ParameterModelBase::silent);

    if (const auto found = crossoverEnabledParams.find (channel); found != crossoverEnabledParams.end())
        found->second->setValue (block->type == FilterIds::mute ? 0 : 1, ParameterModelBase::silent);
}

// Does nothing for SUB, which has no crossover parameters; otherwise writes sections 0 to 3 with
// the shared frequency and each section's type and raw Q, then sends each section's coefficients
// with index bands + section.
void VexaMiniRoomCorrectionModel::updateCrossoverFilter (int channel)
{
    const auto crossover = crossoverParams.find (channel);
    const auto enabled = crossoverEnabledParams.find (channel);

    if (crossover == crossoverParams.end() || enabled == crossoverEnabledParams.end())
        return;

    const auto on = enabled->second->currentValue != 0;

    for (int section = 0; section < 4; ++section)
    {
        FilterMemBlock block;
        block.type = on ? sections[section].onType : sections[section].offType;
        block.flag = 1;
        block.frequency = (uint16_t) crossover->second->currentValue;
        block.q = sections[section].q;
        writeBlock (channel, (uint8_t) (firstSectionId + section), block);
        setFilterCoefsFromState (channel, bands + section, block);
    }
}

// Takes the block by reference and may change its gain; callers write the block to the device
// before calling this.
void VexaMiniRoomCorrectionModel::setFilterCoefsFromState (int channel, int index, FilterMemBlock& block)
{
    const auto svf = filterModelParam->currentValue != 0;

    // The shelf pairs 16/18 and 17/19 each carry half the gain, so the pair gives the whole.
    if (index >= 16 && index <= 19 && isShelf (block.type))
        block.gain = (int16_t) (block.gain / 2);

    const auto type = (FilterIds::FilterTypeId) block.type;
    const auto frequency = (float) block.frequency;
    const auto gain = FilterMemBlock::fromField (block.gain);
    const auto quality = FilterMemBlock::fromField (block.q);

    shared::Filter::SvfCoefficients svfCoefficients{};
    shared::Filter::BiquadCoefficients biquadCoefficients{};

    // Only the struct for the chosen model is filled; the other stays zeroed and is not sent.
    if (svf)
        shared::Filter::calculateSVFilter (sampleRate, type, frequency, gain, quality, svfCoefficients);
    else
        shared::Filter::calculateBiquadFilter (sampleRate, type, frequency, gain, quality, biquadCoefficients);

    // Crossover sections have no text parameter, so their coefficients go straight to the device
    // as bytes at firstCoefficientsId + index.
    if (index >= bands)
    {
        const auto bytes = svf ? FilterCoefficientForms::toDeviceBytes (svfCoefficients)
                               : FilterCoefficientForms::toDeviceBytes (biquadCoefficients);
        controlsManager->setParameterValue (channelType, instanceOf (channel), (uint8_t) (firstCoefficientsId + index),
                                            bytes.data(), bytes.size());
        return;
    }

    const auto text = svf ? FilterCoefficientForms::toText (svfCoefficients.data(), svfCoefficients.size(), 0)
                          : FilterCoefficientForms::toText (biquadCoefficients.data(), biquadCoefficients.size(), 0);

    // The text is set with forced, unlike the silent read-backs, so the parameter's onChange,
    // handleCoefficientUpdate, carries it to the device.
    if (auto* parameter = coefficientParameter (channel, index))
        parameter->setValue (text, ParameterModelBase::forced);

    // Band 16's text is copied to band 18 and band 17's to band 19 when the band is a shelf, or
    // for any type under SVF; the copies also go out through handleCoefficientUpdate.
    if ((index == 16 || index == 17) && (svf || isShelf (block.type)))
        if (auto* partner = coefficientParameter (channel, index + 2))
            partner->setValue (text, ParameterModelBase::forced);
}

// Five or six parsed numbers are copied into a zeroed coefficient array; a text that does not
// parse changes nothing.
void VexaMiniRoomCorrectionModel::handleCoefficientUpdate (uint8_t channel, int band, juce::String text)
{
    const auto numbers = FilterCoefficientForms::parse (text);

    if (!numbers)
        return;

    const auto id = (uint8_t) (firstCoefficientsId + band);

    if (numbers->size() == 6)
    {
        shared::Filter::SvfCoefficients coefficients{};
        std::copy (numbers->begin(), numbers->end(), coefficients.begin());
        const auto bytes = FilterCoefficientForms::toDeviceBytes (coefficients);
        juce::Logger::writeToLog ("H2D" + juce::String (channel) + " " + juce::String (band) + "coefs: " + text);
        controlsManager->setParameterValue (channelType, instanceOf (channel), id, bytes.data(), bytes.size());
    }
    else if (numbers->size() == 5)
    {
        shared::Filter::BiquadCoefficients coefficients{};
        std::copy (numbers->begin(), numbers->end(), coefficients.begin());
        const auto bytes = FilterCoefficientForms::toDeviceBytes (coefficients);
        controlsManager->setParameterValue (channelType, instanceOf (channel), id, bytes.data(), bytes.size());
    }
}

void VexaMiniRoomCorrectionModel::coefficientsReported (int channel, int band)
{
    // 24 bytes hold six 4-byte words; an answer shorter than 4 bytes, a failed read included,
    // leaves the text as it is.
    uint8_t bytes[24]{};
    const auto count = controlsManager->getParameterValue (
        channelType, instanceOf (channel), (uint8_t) (firstCoefficientsId + band), bytes, sizeof (bytes));

    if (count < 4)
        return;

    // Always six numbers, as the device holds them (a biquad's feedback words stay negated),
    // with 0 for the words a biquad answer of 20 bytes lacks: six numbers go back to the device
    // without any sign change, so writing the text again restores the device's own words. Five
    // numbers would read as the biquad form and go back with its feedback signs inverted.
    const auto values = FilterCoefficientForms::fromReceivedBytes (bytes, (size_t) count, 6);

    // Set silently, so a device report is never sent back to the device.
    if (auto* parameter = coefficientParameter (channel, band))
        parameter->setValue (FilterCoefficientForms::toReadBackText (values), ParameterModelBase::silent);
}
