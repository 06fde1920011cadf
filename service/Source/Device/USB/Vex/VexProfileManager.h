#pragma once

#include "messages/CommandMessage.h"
#include "parameters/ParameterModel.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
struct UacUnitControlId;
} // namespace UacLib

namespace shared
{
class CommandManager;
class Device;
} // namespace shared

/** The flagship's 32 stored speaker profiles in the device tree: builds `Profiles` under the
    device's `State`, keeps it in step with the profile manager unit (active slot, unsaved and
    done flags, operations, slot memory) and the profile slot unit (name, position, SoundID
    marker, validity and CRC per slot), and registers the profile commands, the export of a slot
    to a file among them. Either unit, the command manager and the synchroniser may be missing.
    Message thread only.
*/
class VexProfileManager
{
public:
    VexProfileManager (UacLib::UacAudioUnitBase* profileManagerUnit, UacLib::UacAudioUnitBase* profileSlotUnit,
                       shared::Device& device, juce::ValueTree& state, shared::ValueModelService& valueModels,
                       shared::CommandManager* commands, UacLib::UacStateSynchroniser* synchroniser);
    ~VexProfileManager();

    /** Number of slots. */
    static constexpr int numSlots = 32;

    /** Slot memory is read in blocks of this size into a buffer of `maximumSlotBytes`. */
    static constexpr int slotBlockSize = 256;
    static constexpr int maximumSlotBytes = 0x9000;

private:
    using Command = shared::messages::CommandMessage<106>;
    using Model = std::shared_ptr<shared::ValueModel>;

    juce::ValueTree createManagerParameters (UacLib::UacAudioUnitBase* unit, shared::ValueModelService& valueModels,
                                             UacLib::UacStateSynchroniser* synchroniser);
    juce::ValueTree createProfileParameters (int slot, UacLib::UacAudioUnitBase* unit, Model nameModel,
                                             Model positionModel, Model onOffModel,
                                             UacLib::UacStateSynchroniser* synchroniser);

    static Model createCurrentProfileKeyValueModel (shared::ValueModelService& valueModels);
    static Model createProfileManagerCompleteValueModel (shared::ValueModelService& valueModels);
    static Model createStringValueModel (shared::ValueModelService& valueModels);
    static Model createProfileUserIndexValueModel (shared::ValueModelService& valueModels);

    void registerCommands (shared::Device& device, shared::CommandManager& commands);
    void sendName (uint8_t selector, const juce::String& name);
    void exportSlot (int slot);
    /** Checks the slot's bytes against the device's CRC and writes the export file; `slot` names
        the file when nothing of the slot name is a legal file name. */
    void saveProfileBinaryData (const uint8_t* data, size_t size, int deviceCrc, const juce::String& name, int slot);

    void managerChanged (const UacLib::UacUnitControlId& control);
    void slotChanged (const UacLib::UacUnitControlId& control);
    shared::ParameterModelBase* findModel (uint8_t unitId, uint8_t selector, uint16_t channel) const;
    uint32_t keyOf (UacLib::UacAudioUnitBase* unit, uint8_t selector, uint16_t channel) const;

    /** Logs a failed SET CUR ("USB Error: " and the status). */
    static void checkWrite (int status);

    UacLib::UacAudioUnitBase* profileManagerUnit;
    UacLib::UacAudioUnitBase* profileSlotUnit;
    juce::ValueTree state;
    std::map<uint32_t, std::unique_ptr<shared::ParameterModelBase>> parameterModels;
    int lastDoneValue = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexProfileManager)
};
