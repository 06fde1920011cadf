#pragma once

#include "Device/USB/VexaMini/VexaMiniControlMap.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

/** The compact device's master output mode: `Router` "Output Router" with one `Src`, 0 "STEREO"
    or 1 "2.1", written as the device code 17 or 13 to vendor type 3, instance 2, parameter 0. The
    read-back and its change handler use the same address; the device codes map back as 13 to 1
    and 17 to 0, and any other code leaves `Src` as it was. The compact device interface does not
    build this model. Message thread only.
*/
class VexaMiniOutputRouterModel
{
public:
    /** Appends the router to `parent`; neither pointer may be null. */
    VexaMiniOutputRouterModel (juce::ValueTree& parent, shared::ValueModelService& service,
                               CorvaneDeviceControlsManager* controlsManager, CorvaneDeviceSynchroniser* synchroniser);

    /** Registers the STEREO / 2.1 lookup. */
    static std::shared_ptr<shared::ValueModel>
    createMasterOutputSelectorValueModel (shared::ValueModelService& service);

private:
    juce::ValueTree router;
    VexaMiniControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaMiniOutputRouterModel)
};
