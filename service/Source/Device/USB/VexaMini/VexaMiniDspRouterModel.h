#pragma once

#include "Device/USB/VexaMini/VexaMiniControlMap.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

/** The compact device's DSP source: `Router` "DSP Router" with one `Src`, 0 "LINE" or 1 "SPDIF".
    A change writes the source of both processor channels (vendor type 2, parameter 0, instances 0
    and 1): the line input's code is the channel, the S/PDIF input's the channel + 5. The read-back
    takes the left channel's code as a truth byte. Message thread only.
*/
class VexaMiniDspRouterModel
{
public:
    /** Appends the router to `parent` (the `Routers` node); neither pointer may be null. */
    VexaMiniDspRouterModel (juce::ValueTree& parent, shared::ValueModelService& service,
                            CorvaneDeviceControlsManager* controlsManager, CorvaneDeviceSynchroniser* synchroniser);

    /** Registers the LINE / SPDIF lookup. */
    static std::shared_ptr<shared::ValueModel> createInputSourceValueModel (shared::ValueModelService& service);

private:
    VexaMiniControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaMiniDspRouterModel)
};
