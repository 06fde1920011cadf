#pragma once

#include "Device/USB/Common/FilterMemBlock.h"
#include "Device/USB/Common/RoomCorrectionFilterState.h"
#include "Device/USB/Common/RoomCorrectionVocabulary.h"
#include "parameters/ParameterModel.h"
#include "values/ValueModelService.h"

#include <map>
#include <memory>

class CorvaneDeviceControlsManager;
class CorvaneDeviceSynchroniser;

/** The compact device's room-correction EQ in the device tree: builds `RoomCorrection` under the
    device's `State` (LEFT, RIGHT and SUB with 20 bands each, the crossover of LEFT and RIGHT,
    bypasses, crossover attenuation and the filter structure), writes every change to the
    device's vendor parameters, computes each band's and crossover section's coefficients at
    96 kHz as a biquad or a state-variable filter, and follows what the device reports. Message
    thread only; the synchroniser must stop calling the handlers before the model is destroyed.
*/
class VexaMiniRoomCorrectionModel
{
public:
    /** One band: T, F, G, Q and its "Visible" flag. */
    class FilterState : public RoomCorrectionFilterState
    {
    public:
        FilterState (juce::ValueTree band, Model typeModel, Model frequencyModel, Model gainModel, Model qualityModel,
                     Model onOffModel);

        shared::ParameterModel<int> visible;
    };

    /** The 8-byte block of a band or crossover section; the compact device's carry flag 1. */
    using FilterMemBlock = ::FilterMemBlock;

    VexaMiniRoomCorrectionModel (juce::ValueTree& state, shared::ValueModelService& valueModels,
                                 CorvaneDeviceControlsManager* controlsManager,
                                 CorvaneDeviceSynchroniser* synchroniser);
    ~VexaMiniRoomCorrectionModel();

    static constexpr int numChannels = 3;
    static constexpr int visibleLimit = 6;

    static const juce::StringArray channelNames;
    static const juce::StringArray smpteOutputNames;
    static const std::array<RoomCorrectionVocabulary::DefaultFilterState, RoomCorrectionVocabulary::bandsPerChannel>
        defaultFilterStates;

    FilterState* getFilterState (uint16_t channel, uint8_t band) const;
    void setVisibleFilterBands (uint8_t channel, int count);
    void updateCurrentVisibleFilters (uint8_t channel);

    /** Writes a band's block and coefficients after a change of its T, F, G or Q. */
    void filterParametersUpdated (int channel, int band);

    /** Reads "X" and "XOn" back from crossover section 3. */
    void updateCrossoverParameters (uint8_t channel);

    /** Moves the shelf filters of older profiles (blocks of bands 17 to 19) into bands 16 to 19. */
    void upgradeFiltersFromOldProfileData (int channel);

    /** Writes the four crossover sections of LEFT or RIGHT and their coefficients. */
    void updateCrossoverFilter (int channel);

    /** Computes the coefficients of band `index` (0 to 19) or crossover section `index` - 19 and
        sends them; may halve the block's gain for the shelf pairs. */
    void setFilterCoefsFromState (int channel, int index, FilterMemBlock& block);

    /** Sends a band's coefficient text to the device: six numbers as a state-variable set, five
        as a biquad, anything else not at all. */
    void handleCoefficientUpdate (uint8_t channel, int band, juce::String text);

private:
    using IntParameter = shared::ParameterModel<int>;
    using ChannelParameters = std::map<int, std::unique_ptr<IntParameter>>;
    using Handler = std::function<void()>;

    void buildChannel (int channel);
    void watch (uint32_t key, const Handler& handler);
    void syncChanged();
    void readFlag (IntParameter* parameter, uint8_t type, uint8_t instance, uint8_t id);
    void coefficientModeChanged (int channel);
    void bandReported (int channel, int band);
    void coefficientsReported (int channel, int band);
    std::optional<FilterMemBlock> readBlock (int channel, uint8_t id);
    void writeBlock (int channel, uint8_t id, const FilterMemBlock& block);
    shared::ParameterModel<juce::String>* coefficientParameter (int channel, int band) const;

    juce::ValueTree roomCorrection;
    CorvaneDeviceControlsManager* controlsManager;
    std::map<uint32_t, std::unique_ptr<FilterState>> filterStates;
    std::unique_ptr<IntParameter> syncParam;
    std::unique_ptr<shared::ParameterModel<float>> crossoverAttenParam;
    std::unique_ptr<IntParameter> filterModelParam;
    ChannelParameters crossoverParams;
    ChannelParameters crossoverEnabledParams;
    ChannelParameters coefficientModeParams;
    ChannelParameters eqControlsParams;
    ChannelParameters eqBypassParams;
    ChannelParameters bypassParams;
    ChannelParameters addFilterBandParams;
    std::map<uint32_t, std::unique_ptr<shared::ParameterModel<juce::String>>> coefficientParams;
    CorvaneDeviceSynchroniser* synchroniser;

    std::shared_ptr<shared::ValueModel> onOffModel, visibleBandsModel, attenuationModel, typeModel, frequencyModel,
        crossoverFrequencyModel, gainModel, qualityModel, coefficientModel, filterModelModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaMiniRoomCorrectionModel)
};
