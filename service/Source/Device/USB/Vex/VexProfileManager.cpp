/*
 * Mirrors the device's stored profiles into a `Profiles` value tree under the device state and
 * turns profile commands into unit requests. The constructor registers the commands, builds the
 * manager parameters (active slot, unsaved, done), and builds one `Profile` child per slot with
 * name, position, validity and SoundID flags, all owned in `parameterModels` under unit, selector
 * and channel keys. Client edits go out through the parameters' `onChange` lambdas, and device
 * reports come back through `managerChanged` and `slotChanged`, which store values silently.
 * Export reads a slot's memory in blocks, fetches its CRC and name, and writes a file that records
 * whether the CRC matched.
 */
#include "Device/USB/Vex/VexProfileManager.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/ProfileCommandArgument.h"
#include "Device/USB/Common/ProfileValueModels.h"
#include "Device/USB/Common/ServiceDataFolder.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Vex/ProfileSlotCrc.h"
#include "Device/USB/Vex/ProfileSlotExportFile.h"
#include "commands/CommandManager.h"
#include "corvane_text/ExternalText.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"

#include <vector>

namespace IDs = shared::IDs;
using shared::ParameterModel;
using shared::ParameterModelBase;

namespace
{
// Profile manager unit controls (channel 0).
constexpr uint8_t activeSlotSelector = 6;
constexpr uint8_t newProfileSelector = 7;
constexpr uint8_t saveSelector = 8;
constexpr uint8_t deleteSelector = 9;
constexpr uint8_t duplicateSelector = 11;
// The unsaved and done parameters have no `onChange`; they change only from device reports.
constexpr uint8_t unsavedSelector = 13;
constexpr uint8_t doneSelector = 14;
constexpr uint8_t saveToNewSelector = 15;

// Profile slot unit controls (channel = slot).
constexpr uint8_t nameSelector = 6;
constexpr uint8_t positionSelector = 7;
constexpr uint8_t markerSelector = 8;
constexpr uint8_t validSelector = 9;
// The CRC is read only when exporting and is not part of the synchronised slot controls.
constexpr uint8_t crcSelector = 10;
// Never reported by the device; it is only the key under which marker reports are stored.
constexpr uint8_t soundIdSelector = 11;

/** A slot's name field: UTF-8 bytes and a terminating zero. */
constexpr int nameBytes = 32;

/** A name cut after its last whole character that fits a slot's name, as the device keeps it. */
juce::String cutName (const juce::String& name)
{
    // Commands pass a name through this cut first; `toNameField` then cuts again to 31 bytes, so
    // whichever limit is smaller holds.
    return shared::ExternalText::cutToBytes (name, (size_t) ProfileValueModels::maximumNameLength);
}

/** The bytes the device's name field takes: the name cut after the last whole character that
    leaves room for the terminator, then the terminator. */
juce::MemoryBlock toNameField (const juce::String& name)
{
    return ProfileCommandArgument::toDeviceName (shared::ExternalText::cutToBytes (name, (size_t) nameBytes - 1));
}

juce::String upperCase (const juce::String& name)
{
    return name.toUpperCase();
}
} // namespace

// The synchroniser pointer is handed on, not stored; registrations happen inside the create
// functions.
VexProfileManager::VexProfileManager (UacLib::UacAudioUnitBase* managerUnit, UacLib::UacAudioUnitBase* slotUnit,
                                      shared::Device& device, juce::ValueTree& stateTree,
                                      shared::ValueModelService& valueModels, shared::CommandManager* commands,
                                      UacLib::UacStateSynchroniser* synchroniser)
    : profileManagerUnit (managerUnit)
    , profileSlotUnit (slotUnit)
    , state (stateTree)
{
    // Without a command manager no commands exist, but the tree and the parameters are still
    // built.
    if (commands != nullptr)
        registerCommands (device, *commands);

    auto profiles = createManagerParameters (profileManagerUnit, valueModels, synchroniser);

    const auto nameModel = createStringValueModel (valueModels);
    const auto positionModel = createProfileUserIndexValueModel (valueModels);
    const auto onOffModel = valueModels.getValueModel (UsbDeviceInterface::onOffValueModelId);

    // Only the last slot receives the synchroniser, so the slot handler is registered exactly
    // once, with `numSlots` as its count, and all slots' reports reach `slotChanged`.
    for (int slot = 0; slot < numSlots; ++slot)
        profiles.appendChild (createProfileParameters (slot, profileSlotUnit, nameModel, positionModel, onOffModel,
                                                       slot == numSlots - 1 ? synchroniser : nullptr),
                              nullptr);

    state.appendChild (profiles, nullptr);
}

VexProfileManager::~VexProfileManager() = default;

VexProfileManager::Model VexProfileManager::createCurrentProfileKeyValueModel (shared::ValueModelService& valueModels)
{
    return ProfileValueModels::createCurrentProfileKeyValueModel (valueModels);
}

VexProfileManager::Model
VexProfileManager::createProfileManagerCompleteValueModel (shared::ValueModelService& valueModels)
{
    return ProfileValueModels::createProfileManagerCompleteValueModel (valueModels);
}

VexProfileManager::Model VexProfileManager::createStringValueModel (shared::ValueModelService& valueModels)
{
    return ProfileValueModels::createStringValueModel (valueModels);
}

VexProfileManager::Model VexProfileManager::createProfileUserIndexValueModel (shared::ValueModelService& valueModels)
{
    return ProfileValueModels::createProfileUserIndexValueModel (valueModels);
}

// A null unit gives unit id 0, so the keys stay distinct by selector and channel even without a
// device.
uint32_t VexProfileManager::keyOf (UacLib::UacAudioUnitBase* unit, uint8_t selector, uint16_t channel) const
{
    return ControlKey::uac (unit != nullptr ? unit->getId() : 0, selector, channel);
}

void VexProfileManager::checkWrite (int status)
{
    if (status != UacLib::ReturnStatus::success)
        juce::Logger::writeToLog ("USB Error: " + juce::String (status));
}

juce::ValueTree VexProfileManager::createManagerParameters (UacLib::UacAudioUnitBase* unit,
                                                            shared::ValueModelService& valueModels,
                                                            UacLib::UacStateSynchroniser* synchroniser)
{
    juce::ValueTree profiles (IDs::Profiles);

    const auto currentModel = createCurrentProfileKeyValueModel (valueModels);
    const auto doneModel = createProfileManagerCompleteValueModel (valueModels);

    // All three parameters attach to the `profiles` tree that this function returns to the
    // constructor.
    auto unsaved = std::make_unique<ParameterModel<int>> (
        profiles, valueModels.getValueModel (UsbDeviceInterface::onOffValueModelId), IDs::unsavedChanges);
    auto current = std::make_unique<ParameterModel<int>> (profiles, currentModel, IDs::currentProfileKey);
    auto done = std::make_unique<ParameterModel<int>> (profiles, doneModel, IDs::ProfileManagerDone);

    // Only the active slot writes back; the slot number is sent unchanged on channel 0.
    if (unit != nullptr)
        current->onChange = [unit] (int slot)
        {
            juce::Logger::writeToLog ("Set Active Profile slot: " + juce::String (slot));
            checkWrite (unit->sendSetCurRequest ((char) activeSlotSelector, 0, slot));
        };

    parameterModels[keyOf (unit, activeSlotSelector, 0)] = std::move (current);
    parameterModels[keyOf (unit, unsavedSelector, 0)] = std::move (unsaved);
    parameterModels[keyOf (unit, doneSelector, 0)] = std::move (done);

    // The manager handler is registered with a count of 1 and three selectors, unlike the slot
    // handler's `numSlots`.
    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (unit->getId(), 1, {activeSlotSelector, unsavedSelector, doneSelector},
                                             [this] (UacLib::UacUnitControlId control) { managerChanged (control); });

    return profiles;
}

juce::ValueTree VexProfileManager::createProfileParameters (int slot, UacLib::UacAudioUnitBase* unit, Model nameModel,
                                                            Model positionModel, Model onOffModel,
                                                            UacLib::UacStateSynchroniser* synchroniser)
{
    // `exportSlot` later finds this tree by its `index` property to get the slot's name.
    juce::ValueTree profile (IDs::Profile);
    profile.setProperty (IDs::index, slot, nullptr);

    auto name = std::make_unique<ParameterModel<juce::String>> (profile, nameModel, IDs::ProfileName);
    auto position = std::make_unique<ParameterModel<int>> (profile, positionModel, IDs::ProfileIndex);
    auto valid = std::make_unique<ParameterModel<int>> (profile, onOffModel, IDs::ProfileValid);
    auto soundId = std::make_unique<ParameterModel<int>> (profile, onOffModel, IDs::SoundIdProfile);

    // Names are upper case at the device; upper-casing before the constraint keeps a client's
    // lower-case rename instead of stripping it.
    name->transform = upperCase;

    // These defaults are set before any `onChange` is assigned, so none of them writes to the
    // device.
    name->setValue (juce::String ("Unassigned"), ParameterModelBase::notifyOnChange);
    position->setValue (slot, ParameterModelBase::notifyOnChange);
    valid->setValue (0, ParameterModelBase::notifyOnChange);
    soundId->setValue (0, ParameterModelBase::notifyOnChange);

    if (unit != nullptr)
    {
        // The lambda upper-cases the name itself, so its write is upper case whether or not
        // `transform` already ran.
        name->onChange = [unit, slot] (juce::String newName)
        {
            const auto upper = newName.toUpperCase();
            juce::Logger::writeToLog ("Set Profile slot " + juce::String (slot) + " Name: " + upper);
            const auto bytes = toNameField (upper);
            checkWrite (unit->sendSetCurRequest ((char) nameSelector, (char) slot,
                                                 static_cast<const unsigned char*> (bytes.getData()),
                                                 (unsigned long) bytes.getSize()));
        };

        position->onChange = [unit, slot] (int value)
        {
            juce::Logger::writeToLog ("Set Profile slot " + juce::String (slot) + " Position: " + juce::String (value));
            checkWrite (unit->sendSetCurRequest ((char) positionSelector, (char) slot, value));
        };
    }

    // The four keys use the slot as the channel, which is how `findModel` matches a slot report.
    parameterModels[keyOf (unit, nameSelector, (uint16_t) slot)] = std::move (name);
    parameterModels[keyOf (unit, positionSelector, (uint16_t) slot)] = std::move (position);
    parameterModels[keyOf (unit, validSelector, (uint16_t) slot)] = std::move (valid);
    parameterModels[keyOf (unit, soundIdSelector, (uint16_t) slot)] = std::move (soundId);

    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (unit->getId(), numSlots,
                                             {nameSelector, positionSelector, markerSelector, validSelector},
                                             [this] (UacLib::UacUnitControlId control) { slotChanged (control); });

    return profile;
}

void VexProfileManager::registerCommands (shared::Device& device, shared::CommandManager& commands)
{
    // Command 3 creates a SoundID profile exactly as command 2 creates any other.
    const auto newProfile = [this] (Command& message)
    {
        // Commands 2, 3 and 5 need a first argument as the name; without one, or without a manager
        // unit, they log and do nothing.
        const auto name = ProfileCommandArgument::first (message.value);

        if (!name || profileManagerUnit == nullptr)
        {
            juce::Logger::writeToLog ("Error: NewProfileHandler called without a profile name");
            return;
        }

        const auto cut = cutName (name->toString());
        juce::Logger::writeToLog ("New Profile named: " + cut);
        sendName (newProfileSelector, cut);
    };

    commands.registerHandler (device, 2, "New Profile", newProfile);
    commands.registerHandler (device, 3, "New SoundID Profile", newProfile);

    // The argument is not used, but it must be an array or the save is skipped.
    commands.registerHandler (device, 4, "Save Profile",
                              [this] (Command& message)
                              {
                                  if (!message.value.isArray() || profileManagerUnit == nullptr)
                                      return;

                                  juce::Logger::writeToLog ("Save Current Profile");
                                  checkWrite (profileManagerUnit->sendSetCurRequest ((char) saveSelector, 0, 0));
                              });

    commands.registerHandler (device, 6, "Delete Profile",
                              [this] (Command& message)
                              {
                                  if (profileManagerUnit == nullptr)
                                      return;

                                  // Delete and duplicate send the slot as the value on channel 0;
                                  // a missing or unreadable slot sends nothing.
                                  if (const auto slot = ProfileCommandArgument::slot (message.value))
                                  {
                                      juce::Logger::writeToLog ("Delete Profile slot: " + juce::String (*slot));
                                      checkWrite (
                                          profileManagerUnit->sendSetCurRequest ((char) deleteSelector, 0, *slot));
                                  }
                              });

    commands.registerHandler (device, 7, "Duplicate Profile",
                              [this] (Command& message)
                              {
                                  if (profileManagerUnit == nullptr)
                                      return;

                                  if (const auto slot = ProfileCommandArgument::slot (message.value))
                                  {
                                      juce::Logger::writeToLog ("Duplicate Profile slot:" + juce::String (*slot));
                                      checkWrite (
                                          profileManagerUnit->sendSetCurRequest ((char) duplicateSelector, 0, *slot));
                                  }
                              });

    // Export runs synchronously inside the handler and reads the whole slot before returning.
    commands.registerHandler (device, 12, "Export Profile",
                              [this] (Command& message)
                              {
                                  if (profileManagerUnit == nullptr)
                                      return;

                                  if (const auto slot = ProfileCommandArgument::slot (message.value))
                                      exportSlot (*slot);
                              });

    commands.registerHandler (device, 5, "Save To A New Profile",
                              [this] (Command& message)
                              {
                                  const auto name = ProfileCommandArgument::first (message.value);

                                  if (!name || profileManagerUnit == nullptr)
                                  {
                                      juce::Logger::writeToLog (
                                          "Error: saveToNewProfileHandler called without a profile name");
                                      return;
                                  }

                                  const auto cut = cutName (name->toString());
                                  juce::Logger::writeToLog ("Save new profile with name: " + cut);
                                  sendName (saveToNewSelector, cut);
                              });
}

// Callers check `profileManagerUnit` first; the name is written as the name field on channel 0 of
// the given selector.
void VexProfileManager::sendName (uint8_t selector, const juce::String& name)
{
    const auto bytes = toNameField (name);
    checkWrite (profileManagerUnit->sendSetCurRequest (
        (char) selector, 0, static_cast<const unsigned char*> (bytes.getData()), (unsigned long) bytes.getSize()));
}

void VexProfileManager::exportSlot (int slot)
{
    juce::Logger::writeToLog ("Read data from profile slot: " + juce::String (slot));

    // The buffer is zeroed and sized for the largest slot; blocks are written straight into it at
    // offset `total`.
    std::vector<uint8_t> buffer ((size_t) maximumSlotBytes, 0);
    int total = 0;

    for (int block = 0; total < maximumSlotBytes; ++block)
    {
        unsigned int received = 0;
        // The request index puts the slot in the high byte and the block in the low byte, so slot
        // 3, block 2 is 0x0302.
        const auto status = profileManagerUnit->sendGetMemRequest (
            (uint16_t) (slot << 8 | block), buffer.data() + total, (unsigned int) slotBlockSize, received);

        // Only what a successful request delivered is slot memory.
        if (status != UacLib::ReturnStatus::success)
            break;

        // Clamping to the block size keeps `total` from exceeding what the buffer can hold.
        total += (int) juce::jmin (received, (unsigned int) slotBlockSize);

        // A short block marks the end of the slot's memory. With only full blocks, the loop ends
        // at 144 blocks, once `total` reaches `maximumSlotBytes`.
        if (received != (unsigned int) slotBlockSize)
            break;
    }

    juce::Logger::writeToLog ("Profile Total Size: " + juce::String (total));

    // Nothing is exported when no bytes arrived, when `total` reached the full 0x9000 bytes, or
    // when there is no slot unit to read the CRC from.
    if (total < 1 || total >= maximumSlotBytes || profileSlotUnit == nullptr)
        return;

    int crc = 0;
    // The CRC comes from the slot unit, with the slot as the channel.
    const auto status = profileSlotUnit->sendGetCurRequest ((char) crcSelector, (char) slot, crc);

    if (status != UacLib::ReturnStatus::success)
    {
        juce::Logger::writeToLog ("USB Error: " + juce::String (status));
        return;
    }

    juce::String name;
    // The name comes from the mirrored tree, not the device; it stays empty when the slot or its
    // name parameter is not found.
    auto profile = state.getChildWithName (IDs::Profiles).getChildWithProperty (IDs::index, slot);

    if (profile.isValid())
    {
        const auto param =
            shared::ValueTreeHelpers::getChildOfTypeAndProperty (profile, IDs::param, IDs::name, IDs::ProfileName);

        if (param.isValid())
            name = param[IDs::value].toString();
    }

    saveProfileBinaryData (buffer.data(), (size_t) total, crc, name, slot);
}

void VexProfileManager::saveProfileBinaryData (const uint8_t* data, size_t size, int deviceCrc,
                                               const juce::String& name, int slot)
{
    // The device CRC is compared as unsigned 32 bits. A mismatch does not stop the export; it is
    // recorded through `valid` in the file.
    const auto valid = ProfileSlotCrc::compute (data, size) == (uint32_t) deviceCrc;
    // The file choice uses the current time along with the name and slot.
    const auto file =
        ProfileSlotExportFile::choose (ServiceDataFolder::get(), name, slot, juce::Time::getCurrentTime());
    ProfileSlotExportFile::write (file, ProfileSlotExportFile::build (name, valid, data, size, deviceCrc));
}

// Returns null for any key not built by the create functions, so callers drop such reports.
shared::ParameterModelBase* VexProfileManager::findModel (uint8_t unitId, uint8_t selector, uint16_t channel) const
{
    const auto found = parameterModels.find (ControlKey::uac (unitId, selector, channel));
    return found != parameterModels.end() ? found->second.get() : nullptr;
}

// Reads the reported control back from the manager unit as four bytes; a failed read leaves the
// parameter unchanged.
void VexProfileManager::managerChanged (const UacLib::UacUnitControlId& control)
{
    auto* model = findModel (control.unitId, control.controlSelector, control.channel);

    if (model == nullptr)
        return;

    const auto value = UacControlReader::read (profileManagerUnit, control.controlSelector, (uint8_t) control.channel,
                                               UacControlReader::fourBytes, __FILE__, __LINE__);

    if (!value)
        return;

    if (control.controlSelector != doneSelector)
    {
        model->setValue (*value, ParameterModelBase::silent);
        return;
    }

    // Every finished operation must change the param, so positive reports alternate 2, 1, 2 ...
    const auto written = *value > 0 ? (lastDoneValue == 1 ? 2 : 1) : *value;
    // Zero or negative reports are stored as they are and reset the alternation. For example,
    // `lastDoneValue` starts at 1, so reports 5, 5, 0, 5 are written as 2, 1, 0, 1.
    model->setValue (written, ParameterModelBase::silent);
    juce::Logger::writeToLog ("Profile Manager done: " + juce::String (*value));
    lastDoneValue = written;
}

void VexProfileManager::slotChanged (const UacLib::UacUnitControlId& control)
{
    const auto selector = control.controlSelector;
    const auto slot = control.channel;
    // A marker report is stored in the SoundID parameter, the only way that parameter changes
    // after its default.
    auto* model = findModel (control.unitId, selector == markerSelector ? soundIdSelector : selector, slot);

    if (model == nullptr)
        return;

    if (selector == nameSelector)
    {
        // The zeroed buffer plus dropping the last byte guarantees a terminator even when the
        // device fills all 32 bytes.
        unsigned char bytes[nameBytes]{};

        if (profileSlotUnit->sendGetCurRequest ((char) nameSelector, (char) slot, bytes, (unsigned long) nameBytes) !=
            UacLib::ReturnStatus::success)
            return;

        // The last byte is always taken for the terminator: a name of 32 bytes reads as its first
        // 31, less a character that this cut splits. A name that is not UTF-8 shows replacement
        // characters where its bad bytes were.
        model->setValue (
            shared::ExternalText::fromField (bytes, (size_t) nameBytes - 1, "the flagship (profile slot name)"),
            ParameterModelBase::silent);
        return;
    }

    // Position, marker and validity are read as four-byte values; a failed read leaves the
    // parameter unchanged.
    const auto value = UacControlReader::read (profileSlotUnit, selector, (uint8_t) slot, UacControlReader::fourBytes,
                                               __FILE__, __LINE__);

    if (!value)
        return;

    if (selector == markerSelector)
    {
        // Any nonzero marker becomes 1, so the SoundID parameter holds only 0 or 1.
        model->setValue (*value != 0 ? 1 : 0, ParameterModelBase::silent);
        return;
    }

    if (selector == validSelector)
        juce::Logger::writeToLog ("USB Profile slot " + juce::String (slot) + " valid: " + juce::String (*value));

    // Position and validity are stored exactly as read, with no range check here.
    model->setValue (*value, ParameterModelBase::silent);
}
