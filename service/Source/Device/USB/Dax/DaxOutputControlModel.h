#pragma once

#include "Device/USB/Dax/DaxChannelControlModel.h"

/** The "Outputs" node of a `Dax` device: per channel of the output unit (id 59) a "Volume"
    (selector 0, decibels) and a "Mute" switch (selector 1). */
class DaxOutputControlModel : public DaxChannelControlModel
{
public:
    DaxOutputControlModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent, shared::ValueModelService& service,
                           int meterGroupId, UacLib::UacStateSynchroniser* synchroniser);

    /** Registers the -127 to 0 dB volume range. */
    static std::shared_ptr<shared::ValueModel> createVolumeValueModel (shared::ValueModelService& service);
};
