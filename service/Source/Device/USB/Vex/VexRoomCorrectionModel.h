#pragma once

#include "Device/USB/Common/RoomCorrectionFilterState.h"
#include "parameters/ParameterModel.h"
#include "values/ValueModelService.h"

#include <map>
#include <memory>

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
struct UacUnitControlId;
} // namespace UacLib

/** The flagship's room-correction EQ in the device tree: builds `RoomCorrection` under the
    device's `State` (16 channels of 20 bands with crossover, bypasses, coefficient mode and the
    crossover attenuation), turns every change of it into requests to the room-correction unit
    (and the output unit for the attenuation), and writes what the device reports back without
    writing it again. Band coefficients are computed here for the four sample rates and uploaded
    beside each band. Either unit and the synchroniser may be missing. Message thread only.
*/
class VexRoomCorrectionModel
{
public:
    /** One band: its T, F, G and Q params and the change callback. */
    using FilterState = RoomCorrectionFilterState;

    VexRoomCorrectionModel (UacLib::UacAudioUnitBase* roomCorrectionUnit, UacLib::UacAudioUnitBase* outputUnit,
                            juce::ValueTree& state, shared::ValueModelService& valueModels,
                            UacLib::UacStateSynchroniser* synchroniser);
    ~VexRoomCorrectionModel();

    static constexpr int numChannels = 16;

    /** The channel whose crossover is the low-pass side. */
    static constexpr int subChannel = 4;

    /** Reads the channel's coefficients of the four sample rates back into the tree. */
    void updateCoefficients (UacLib::UacAudioUnitBase* unit, int channel);

    /** Writes the channel's two crossover sections from its "X" and "XOn". */
    void updateUnitFilterState (UacLib::UacAudioUnitBase* unit, uint8_t channel, int subChannelToUse);

    /** Shows or hides the channel's user bands until `count` are visible. */
    void setVisibleFilterBands (uint8_t channel, int count);

    /** Writes the number of visible user bands into "add" when it differs, tree only. */
    void updateCurrentVisibleFilters (uint8_t channel);

    /** The band's state, or null. */
    FilterState* getFilterState (uint16_t channel, uint8_t band) const;

private:
    using IntParameter = shared::ParameterModel<int>;
    using ChannelParameters = std::map<int, std::unique_ptr<IntParameter>>;

    void buildChannel (int channel);
    void bandChanged (int channel, int band);
    void uploadCoefficients (int channel, int band, int slot, const juce::String& text);
    void coefficientModeChanged (int channel, int value);
    void roomCorrectionChanged (const UacLib::UacUnitControlId& control);
    void outputChanged (const UacLib::UacUnitControlId& control);
    void readBlocks (int channel);
    void readInto (IntParameter* parameter, uint8_t selector, uint16_t channel, bool asFlag);
    shared::ParameterModel<juce::String>* coefficientParameter (int slot, int channel, int band) const;

    juce::ValueTree roomCorrection;
    uint8_t roomCorrectionUnitId = 0;
    uint8_t outputUnitId = 0;
    std::map<uint32_t, std::unique_ptr<FilterState>> filterStates;
    std::unique_ptr<shared::ParameterModel<float>> crossoverAttenParam;
    ChannelParameters crossoverParams;
    ChannelParameters crossoverEnabledParams;
    ChannelParameters coefficientModeParams;
    ChannelParameters eqBypassParams;
    ChannelParameters bypassParams;
    ChannelParameters addFilterBandParams;
    std::map<uint32_t, std::unique_ptr<shared::ParameterModel<juce::String>>> coefficientParams;

    UacLib::UacAudioUnitBase* roomCorrectionUnit;
    UacLib::UacAudioUnitBase* outputUnit;
    std::shared_ptr<shared::ValueModel> onOffModel, visibleBandsModel, attenuationModel, typeModel, frequencyModel,
        crossoverFrequencyModel, gainModel, qualityModel, coefficientModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexRoomCorrectionModel)
};
