#pragma once

#include "Device/USB/Dax/DaxChannelControlModel.h"

/** The "Inputs" node of a `Dax` device: per channel of the input unit (id 58) a mic "Gain"
    (selector 1, decibels) and a "48V" phantom-power switch (selector 0). */
class DaxInputControlModel : public DaxChannelControlModel
{
public:
    DaxInputControlModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent, shared::ValueModelService& service,
                          int meterGroupId, UacLib::UacStateSynchroniser* synchroniser);

    /** Registers the -8 to 50 dB mic gain range. */
    static std::shared_ptr<shared::ValueModel> createMicGainValueModel (shared::ValueModelService& service);
};
