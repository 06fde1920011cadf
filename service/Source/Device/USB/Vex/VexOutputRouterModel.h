#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

#include <map>

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
} // namespace UacLib

/** The flagship's output routing: `Router` "Output Router" with the master output selector and,
    nested, `Router` "Headphone Router" with the stereo source of each headphone output, bound to
    selector 6 of the output router unit. Message thread only.
*/
class VexOutputRouterModel
{
public:
    /** Builds the routers under `parent` (the device's `Routers`). Unit and synchroniser may be
        null. */
    VexOutputRouterModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent, shared::ValueModelService& service,
                          UacLib::UacStateSynchroniser* synchroniser);
    ~VexOutputRouterModel();

    /** Registers the master output selector: STEREO 1, STEREO 2, SURROUND, AES. */
    static std::shared_ptr<shared::ValueModel>
    createMasterOutputSelectorValueModel (shared::ValueModelService& service);

    /** Registers the headphone source lookup, 0 to 9. */
    static std::shared_ptr<shared::ValueModel> createHpOutputSelectorValueModel (shared::ValueModelService& service);

    /** Headphone source -> the device code of its left channel (the right one is code + 1). */
    static const std::map<int, int> _headphoneRoutingSource;

    /** The left device channels of the two headphone outputs. */
    static constexpr uint8_t firstHeadphoneChannel = 17;
    static constexpr uint8_t secondHeadphoneChannel = 19;

private:
    void sendHeadphoneSource (uint8_t leftChannel, int source);
    void handleChange (UacLib::UacUnitControlId id);

    juce::ValueTree outputRouter;
    UacLib::UacAudioUnitBase* unit;
    uint8_t unitId;
    ControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexOutputRouterModel)
};
