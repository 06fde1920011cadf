#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
} // namespace UacLib

/** The flagship's 18 input channels under `State` > `Inputs`: microphone gain, phantom power and
    instrument input on the two microphone channels, polarity and gain boost on every channel,
    bound to the device's input unit in both directions. Message thread only.
*/
class VexInputControlModel
{
public:
    /** Builds `Inputs` under `parent` and, with a unit and a synchroniser, reads the device's
        values. Either may be null. */
    VexInputControlModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent, shared::ValueModelService& service,
                          UacLib::UacStateSynchroniser* synchroniser);
    ~VexInputControlModel();

    /** Registers the microphone gain range (0 to 60 dB). */
    static std::shared_ptr<shared::ValueModel> createMicGainValueModel (shared::ValueModelService& service);

    static constexpr int numChannels = 18;
    static constexpr int numMicChannels = 2;

private:
    void addParameters (int channel, juce::ValueTree& channelNode, shared::ValueModelService& service,
                        const std::shared_ptr<shared::ValueModel>& gainModel);
    void handleChange (UacLib::UacUnitControlId id);

    juce::ValueTree inputs;
    UacLib::UacAudioUnitBase* unit;
    uint8_t unitId;
    ControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexInputControlModel)
};
