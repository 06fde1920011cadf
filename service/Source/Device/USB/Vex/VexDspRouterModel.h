#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
} // namespace UacLib

/** The source of the flagship's 16 monitoring-processor channels: one `Src` under `Router`
    "DSP Router" chooses the USB, ADAT or DANTE block or one of the mixer's three stereo buses,
    spread over the router unit's 16 channels. Message thread only.
*/
class VexDspRouterModel
{
public:
    /** Builds the router under `parent` (the device's `Routers`). Unit and synchroniser may be
        null. */
    VexDspRouterModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent, shared::ValueModelService& service,
                       UacLib::UacStateSynchroniser* synchroniser);
    ~VexDspRouterModel();

    /** Registers the source lookup: the device code of each block's first channel. */
    static std::shared_ptr<shared::ValueModel> createInputSourceValueModel (shared::ValueModelService& service);

    static constexpr int numChannels = 16;

private:
    void sendSource (int value);
    void handleChange (UacLib::UacUnitControlId id);

    UacLib::UacAudioUnitBase* unit;
    uint8_t unitId;
    ControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexDspRouterModel)
};
