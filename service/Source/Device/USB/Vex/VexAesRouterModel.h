#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
} // namespace UacLib

/** Which DSP channel feeds each of the flagship's 16 AES output channels: `Router` "AES Router"
    with one `Channel` {index} and its `Src` per AES channel, bound to selector 6 of the AES
    router unit. Message thread only.
*/
class VexAesRouterModel
{
public:
    /** Builds the router under `parent` (the device's `Routers`). Unit and synchroniser may be
        null. */
    VexAesRouterModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent, shared::ValueModelService& service,
                       UacLib::UacStateSynchroniser* synchroniser);
    ~VexAesRouterModel();

    /** Registers the routing lookup: -1 "None", then the 16 DSP channels "L" to "RTR". */
    static std::shared_ptr<shared::ValueModel> createAesRoutingValueModel (shared::ValueModelService& service);

    static constexpr int numChannels = 16;

private:
    void handleChange (UacLib::UacUnitControlId id);

    UacLib::UacAudioUnitBase* unit;
    uint8_t unitId;
    ControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexAesRouterModel)
};
