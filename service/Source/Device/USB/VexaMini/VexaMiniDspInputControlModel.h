#pragma once

#include "Device/USB/VexaMini/VexaMiniControlMap.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

/** The compact device's master input: the node `MasterInput` with the switches `mono` and
    `plrty` (vendor type 5, instance 0, parameters 10 and 11), written as 4-byte floats and read
    back as a truth byte. There is no volume control, though the master volume range is
    registered and listed. Message thread only.
*/
class VexaMiniDspInputControlModel
{
public:
    /** Appends `MasterInput` to `parent` (the `RoomCorrection` node); neither pointer may be null. */
    VexaMiniDspInputControlModel (juce::ValueTree& parent, shared::ValueModelService& service,
                                  CorvaneDeviceControlsManager* controlsManager,
                                  CorvaneDeviceSynchroniser* synchroniser);

    /** Registers the -127 to 0 dB master volume range. */
    static std::shared_ptr<shared::ValueModel> createVolumeValueModel (shared::ValueModelService& service);

private:
    juce::ValueTree masterInput;
    VexaMiniControlMap controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaMiniDspInputControlModel)
};
