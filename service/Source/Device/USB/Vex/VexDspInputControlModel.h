#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
} // namespace UacLib

/** The flagship's master input stage, the input of its monitoring processor: `MasterInput` with
    volume, mono fold-down and polarity, bound to the device's DSP input unit. It sits inside the
    device's `RoomCorrection` node. Message thread only.
*/
class VexDspInputControlModel
{
public:
    /** Builds `MasterInput` under `parent` and, with a unit and a synchroniser, reads the
        device's values. Either may be null. */
    VexDspInputControlModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent,
                             shared::ValueModelService& service, UacLib::UacStateSynchroniser* synchroniser);
    ~VexDspInputControlModel();

    /** Registers the master volume range (-127 to 0 dB in 0.1 dB). */
    static std::shared_ptr<shared::ValueModel> createVolumeValueModel (shared::ValueModelService& service);

private:
    void addSwitch (const juce::String& name, uint8_t selector, const std::shared_ptr<shared::ValueModel>& onOff);
    void handleChange (UacLib::UacUnitControlId id);

    juce::ValueTree masterInput;
    UacLib::UacAudioUnitBase* unit;
    uint8_t unitId;
    ControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexDspInputControlModel)
};
