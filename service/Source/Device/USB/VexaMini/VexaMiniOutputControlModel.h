#pragma once

#include "Device/USB/VexaMini/VexaMiniControlMap.h"
#include "parameters/ParameterModel.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The compact device's `Outputs`: the master section (vendor type 5, instance 0) and the
    speaker outputs L, R and SUB (vendor type 2, instances 0 to 2) with volume, trim, mute, solo
    (not on SUB), dim and delay controls. Levels and delays are sent as the value × 256 in 4 bytes,
    switches as the int, the delay switch as one byte; `SoloAct` is published and constrained but
    goes to no device. Message thread only.
*/
class VexaMiniOutputControlModel
{
public:
    /** Appends `Outputs` to `parent` (the `State` tree); neither pointer may be null. */
    VexaMiniOutputControlModel (juce::ValueTree& parent, shared::ValueModelService& service,
                                CorvaneDeviceControlsManager* controlsManager, CorvaneDeviceSynchroniser* synchroniser);

    static std::shared_ptr<shared::ValueModel> createTrimValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createMasterDelayValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createAlignmentDelayValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createMasterDimAttenValueModel (shared::ValueModelService& service);

    /** Channel names, output groups and output ids, by channel index (master, L, R, SUB). */
    static const std::array<const char*, 4> outputNames;
    static const std::array<int, 4> groupIndexes;
    static const std::array<int, 4> OutputIds;

private:
    juce::ValueTree outputs;
    VexaMiniControlMap controls;
    std::unique_ptr<shared::ParameterModel<int>> soloActive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaMiniOutputControlModel)
};
