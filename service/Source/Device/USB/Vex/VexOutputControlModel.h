#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
} // namespace UacLib

/** The flagship's `Outputs`: the master section, the sixteen speaker outputs and the two
    headphone outputs with their volume, trim, mute, solo, dim and delay, bound to the output
    control unit and (solo) the solo unit. Message thread only.
*/
class VexOutputControlModel
{
public:
    /** Builds `Outputs` under `parent` (the device's `State`). Either unit and the synchroniser
        may be null. */
    VexOutputControlModel (UacLib::UacAudioUnitBase* outputUnit, UacLib::UacAudioUnitBase* soloUnit,
                           juce::ValueTree& parent, shared::ValueModelService& service,
                           UacLib::UacStateSynchroniser* synchroniser);
    ~VexOutputControlModel();

    static std::shared_ptr<shared::ValueModel> createTrimValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createMasterDelayValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createAlignmentDelayValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createMasterDimAttenValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel>
    createHeadphoneAttenuationValueModel (shared::ValueModelService& service);

    /** The headphone volume code of an attenuation in dB: the table entry of the whole dB,
        truncated toward zero and kept within -100 to 0. */
    static int headphoneVolumeCode (float db) noexcept;

    static constexpr int numChannels = 19;
    static constexpr int numSoloChannels = 17;
    static constexpr int firstHeadphone = 17;

private:
    struct Models;

    void addMasterParameters (juce::ValueTree& channel, const Models& models);
    void addSpeakerParameters (juce::ValueTree& channel, int index, const Models& models);
    void addHeadphoneParameters (juce::ValueTree& channel, int index, const Models& models);
    void addOutputParameter (std::unique_ptr<shared::ParameterModelBase> parameter, uint8_t selector, int channel);
    void addSoloParameter (std::unique_ptr<shared::ParameterModelBase> parameter, int channel);
    void handleOutputChange (UacLib::UacUnitControlId id);
    void handleSoloChange (UacLib::UacUnitControlId id);

    juce::ValueTree outputs;
    UacLib::UacAudioUnitBase* outputUnit;
    UacLib::UacAudioUnitBase* soloUnit;
    uint8_t outputUnitId;
    uint8_t soloUnitId;
    ControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexOutputControlModel)
};
