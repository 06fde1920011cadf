#pragma once

#include "messages/CommandMessage.h"
#include "parameters/ParameterModel.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>

class CorvaneDeviceControlsManager;
class CorvaneDeviceSynchroniser;

namespace shared
{
class CommandManager;
}

/** The compact device's 32 stored speaker profiles in the device tree: builds `Profiles` under
    the device's `State` (with the profile trim), keeps it in step with the device's vendor
    parameters (manager type 7, slots type 6) and registers the profile commands, which go to the
    device as vendor command messages. `profileMgrDone` carries the device's PM_READY flag: it
    drops to 0 when a command is sent and takes the device's value on its next report. The
    command manager and the synchroniser may be missing. Message thread only.
*/
class VexaMiniProfileManager
{
public:
    VexaMiniProfileManager (CorvaneDeviceControlsManager* controls, juce::ValueTree& state, juce::ValueTree& deviceTree,
                            shared::ValueModelService& valueModels, shared::CommandManager* commands,
                            CorvaneDeviceSynchroniser* synchroniser);
    ~VexaMiniProfileManager();

    static constexpr int numSlots = 32;

private:
    using Command = shared::messages::CommandMessage<106>;
    using Model = std::shared_ptr<shared::ValueModel>;

    juce::ValueTree createManagerParameters (shared::ValueModelService& valueModels,
                                             CorvaneDeviceSynchroniser* synchroniser);
    juce::ValueTree createProfileParameters (int slot, Model nameModel, Model positionModel, Model onOffModel,
                                             CorvaneDeviceSynchroniser* synchroniser);

    static Model createTrimValueModel (shared::ValueModelService& valueModels);

    void registerCommands (juce::ValueTree& deviceTree, shared::CommandManager& commands);
    void registerCommand (juce::ValueTree& deviceTree, shared::CommandManager& commands, int id,
                          const juce::String& name, uint16_t message);
    void sendCommand (int id, uint16_t message, const juce::var& argument);

    /** Reads the reported parameter and writes it into its param, silently. */
    void parameterChanged (uint32_t key);
    void watch (CorvaneDeviceSynchroniser* synchroniser, uint32_t key);

    CorvaneDeviceControlsManager* controls;
    std::map<uint32_t, std::unique_ptr<shared::ParameterModelBase>> parameterModels;
    std::unique_ptr<shared::ParameterModel<int>> doneParameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaMiniProfileManager)
};
