/*
 * Builds the `Profiles` tree, with the manager's parameters and one node per slot. Each
 * parameter's onChange writes its vendor address, and each parameter is filed in a map keyed by
 * that address. The synchroniser's reports are routed through `parameterChanged`, which decodes
 * the key, reads the device value, and sets the matching parameter silently so that it does not
 * echo back. The PM_READY flag is read into `doneParameter` directly. The slot marker is read into
 * the SoundID parameter, which is filed under a different id. Profile commands go to the device as
 * command messages carrying one slot byte, four zero bytes or a name, and each one sent resets
 * `doneParameter` to 0.
 */
#include "Device/USB/VexaMini/VexaMiniProfileManager.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/ProfileCommandArgument.h"
#include "Device/USB/Common/ProfileValueModels.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "commands/CommandManager.h"
#include "corvane_text/ExternalText.h"
#include "model/IDs.h"

#include <cstring>
#include <string>

namespace IDs = shared::IDs;
using shared::ParameterModel;
using shared::ParameterModelBase;

namespace
{
// These are the manager's parameter ids, all at instance 0.
constexpr uint8_t managerType = 7;
constexpr uint8_t activeSlotId = 0;
constexpr uint8_t trimId = 2;
constexpr uint8_t unsavedId = 3;
constexpr uint8_t readyId = 4;

// These are the per-slot parameter ids, with the slot number used as the instance.
constexpr uint8_t slotType = 6;
constexpr uint8_t nameId = 0;
constexpr uint8_t positionId = 1;
constexpr uint8_t markerId = 2;
constexpr uint8_t validId = 3;
constexpr uint8_t soundIdId = 4; // where the marker's param is filed

// This is the size of the buffer the device's slot name is read into.
constexpr size_t nameBytes = 31;

// These helpers decode a key laid out as type in bits 16–23, id in bits 8–15 and instance in bits
// 0–7. For example, 0x060201 decodes to slot type 6, marker id 2, slot 1.
uint8_t typeOf (uint32_t key)
{
    return (uint8_t) (key >> 16);
}
uint8_t idOf (uint32_t key)
{
    return (uint8_t) (key >> 8);
}
uint8_t instanceOf (uint32_t key)
{
    return (uint8_t) key;
}
/** A name cut after its last whole character that fits a slot's name: at most 31 bytes, the
    terminator after them. */
juce::String withinNameField (const juce::String& name)
{
    return shared::ExternalText::cutToBytes (name, (size_t) ProfileValueModels::maximumNameLength);
}
} // namespace

// `controlsManager` is stored and dereferenced by every writer and read, so it must not be null
// and must outlive this object.
VexaMiniProfileManager::VexaMiniProfileManager (CorvaneDeviceControlsManager* controlsManager, juce::ValueTree& state,
                                                juce::ValueTree& deviceTree, shared::ValueModelService& valueModels,
                                                shared::CommandManager* commands,
                                                CorvaneDeviceSynchroniser* synchroniser)
    : controls (controlsManager)
{
    // Without a command manager, no profile commands exist, but the parameters are still built and
    // synchronised.
    if (commands != nullptr)
        registerCommands (deviceTree, *commands);

    // The manager's parameters are created first because `doneParameter` must exist before any
    // report, including the initial reads made while watching.
    auto profiles = createManagerParameters (valueModels, synchroniser);

    const auto nameModel = ProfileValueModels::createStringValueModel (valueModels);
    const auto positionModel = ProfileValueModels::createProfileUserIndexValueModel (valueModels);
    const auto onOffModel = valueModels.getValueModel (UsbDeviceInterface::onOffValueModelId);

    // This creates one `Profile` child per slot, with indexes 0 to 31.
    for (int slot = 0; slot < numSlots; ++slot)
        profiles.appendChild (createProfileParameters (slot, nameModel, positionModel, onOffModel, synchroniser),
                              nullptr);

    state.appendChild (profiles, nullptr);
}

VexaMiniProfileManager::~VexaMiniProfileManager() = default;

// This is the profile trim range, ±12 dB in 0.1 dB steps.
VexaMiniProfileManager::Model VexaMiniProfileManager::createTrimValueModel (shared::ValueModelService& valueModels)
{
    return valueModels.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -12.0},
                                                                             {IDs::max, 12.0},
                                                                             {IDs::defaultValue, 0.0},
                                                                             {IDs::interval, 0.1},
                                                                             {IDs::displayUnit, "dB"}}));
}

// Without a synchroniser, nothing is read or watched, and the parameters keep the values they were
// built with.
void VexaMiniProfileManager::watch (CorvaneDeviceSynchroniser* synchroniser, uint32_t key)
{
    if (synchroniser == nullptr)
        return;

    // This takes the device's current value once, before any report arrives.
    parameterChanged (key);
    // Each report calls `parameterChanged` with the reported int cast to a key. The handler
    // captures `this`, so the synchroniser must not call it after this object is gone.
    synchroniser->handlers.emplace (key, [this] (int reported) { parameterChanged ((uint32_t) reported); });
}

juce::ValueTree VexaMiniProfileManager::createManagerParameters (shared::ValueModelService& valueModels,
                                                                 CorvaneDeviceSynchroniser* synchroniser)
{
    juce::ValueTree profiles (IDs::Profiles);

    const auto currentModel = ProfileValueModels::createCurrentProfileKeyValueModel (valueModels);
    const auto doneModel = ProfileValueModels::createProfileManagerCompleteValueModel (valueModels);
    const auto trimModel = createTrimValueModel (valueModels);

    // The unsaved-changes flag has no onChange, so it is only ever set from the device.
    auto unsaved = std::make_unique<ParameterModel<int>> (
        profiles, valueModels.getValueModel (UsbDeviceInterface::onOffValueModelId), IDs::unsavedChanges);
    auto current = std::make_unique<ParameterModel<int>> (profiles, currentModel, IDs::currentProfileKey);
    auto trim = std::make_unique<ParameterModel<float>> (profiles, trimModel, IDs::trim);
    // `doneParameter` is kept out of `parameterModels` because `parameterChanged` fills it from
    // the PM_READY report before any map lookup.
    doneParameter = std::make_unique<ParameterModel<int>> (profiles, doneModel, IDs::ProfileManagerDone);

    doneParameter->onChange = [this] (int value)
    {
        juce::Logger::writeToLog ("Set PM_READY: " + juce::String (value));
        controls->setParameterValue (managerType, 0, readyId, value);
    };
    current->onChange = [this] (int slot)
    {
        juce::Logger::writeToLog ("Set Active Profile slot: " + juce::String (slot));
        controls->setParameterValue (managerType, 0, activeSlotId, slot);
    };
    // The trim is sent as a fixed-point level; it is read back from the low 16 bits.
    trim->onChange = [this] (float decibels)
    { controls->setParameterValue (managerType, 0, trimId, FixedPointValue::toDevice (decibels)); };

    // Keys use the (type, id, instance) order, which must match the decoders above.
    parameterModels[ControlKey::vendor (managerType, activeSlotId, 0)] = std::move (current);
    parameterModels[ControlKey::vendor (managerType, trimId, 0)] = std::move (trim);
    parameterModels[ControlKey::vendor (managerType, unsavedId, 0)] = std::move (unsaved);

    // PM_READY is watched, though it has no map entry, so its reports reach the special case in
    // `parameterChanged`.
    for (const auto id : {activeSlotId, trimId, unsavedId, readyId})
        watch (synchroniser, ControlKey::vendor (managerType, id, 0));

    return profiles;
}

juce::ValueTree VexaMiniProfileManager::createProfileParameters (int slot, Model nameModel, Model positionModel,
                                                                 Model onOffModel,
                                                                 CorvaneDeviceSynchroniser* synchroniser)
{
    juce::ValueTree profile (IDs::Profile);
    profile.setProperty (IDs::index, slot, nullptr);
    // The slot number is used directly as the vendor instance, so slots above 255 would wrap.
    const auto instance = (uint8_t) slot;

    auto name = std::make_unique<ParameterModel<juce::String>> (profile, nameModel, IDs::ProfileName);
    auto position = std::make_unique<ParameterModel<int>> (profile, positionModel, IDs::ProfileIndex);
    auto valid = std::make_unique<ParameterModel<int>> (profile, onOffModel, IDs::ProfileValid);
    // This parameter shows whether the slot is a SoundID profile. It is filled from the marker id
    // but filed under `soundIdId`.
    auto soundId = std::make_unique<ParameterModel<int>> (profile, onOffModel, IDs::SoundIdProfile);

    // Names are upper case at the device; upper-casing before the constraint keeps a client's
    // lower-case rename instead of stripping it.
    name->transform = [] (const juce::String& text) { return text.toUpperCase(); };

    // The defaults are set before any onChange is assigned, so they reach the tree without writing
    // to the device. The initial read in `watch` then replaces whichever values the device
    // reports.
    name->setValue (juce::String ("Unassigned"), ParameterModelBase::notifyOnChange);
    position->setValue (slot, ParameterModelBase::notifyOnChange);
    valid->setValue (0, ParameterModelBase::notifyOnChange);
    soundId->setValue (0, ParameterModelBase::notifyOnChange);

    // The name is upper-cased again here, so a value set by a route that skips the transform still
    // goes out in upper case.
    name->onChange = [this, slot, instance] (juce::String newName)
    {
        const auto upper = newName.toUpperCase();
        juce::Logger::writeToLog ("Set Profile slot " + juce::String (slot) + " Name: " + upper);
        // The name is cut to whole characters within the slot's name field before it is encoded
        // for the device.
        const auto bytes = ProfileCommandArgument::toDeviceName (withinNameField (upper));
        controls->setParameterValue (slotType, instance, nameId, static_cast<const uint8_t*> (bytes.getData()),
                                     bytes.getSize());
    };
    position->onChange = [this, slot, instance] (int value)
    {
        juce::Logger::writeToLog ("Set Profile slot " + juce::String (slot) + " Position: " + juce::String (value));
        controls->setParameterValue (slotType, instance, positionId, value);
    };

    // All four slot parameters are owned by the map. `valid` and `soundId` have no onChange and
    // only follow the device.
    parameterModels[ControlKey::vendor (slotType, nameId, instance)] = std::move (name);
    parameterModels[ControlKey::vendor (slotType, positionId, instance)] = std::move (position);
    parameterModels[ControlKey::vendor (slotType, validId, instance)] = std::move (valid);
    parameterModels[ControlKey::vendor (slotType, soundIdId, instance)] = std::move (soundId);

    // The marker is watched instead of `soundIdId`. `parameterChanged` redirects its reports to
    // the SoundID parameter.
    for (const auto id : {nameId, positionId, markerId, validId})
        watch (synchroniser, ControlKey::vendor (slotType, id, instance));

    return profile;
}

// Reports are silent so that applying a device value does not run onChange and send it straight
// back.
void VexaMiniProfileManager::parameterChanged (uint32_t key)
{
    const auto type = typeOf (key);
    const auto id = idOf (key);
    const auto instance = instanceOf (key);

    // PM_READY is handled first and always returns here, whether or not the read succeeds.
    if (type == managerType && id == readyId && instance == 0)
    {
        if (const auto ready = controls->readParameterValue<uint8_t> (type, instance, id))
        {
            juce::Logger::writeToLog ("Profile Manager ready: " + juce::String (*ready));
            doneParameter->setValue ((int) *ready, ParameterModelBase::silent);
        }

        return;
    }

    // A marker key is looked up under `soundIdId`. Any key with no parameter, such as an unknown
    // id, is ignored.
    const auto found = parameterModels.find (
        type == slotType && id == markerId ? ControlKey::vendor (type, soundIdId, instance) : key);

    if (found == parameterModels.end())
        return;

    auto& model = *found->second;

    // The trim arrives as 32 bits, but only its low 16 bits are used, as a signed value. For
    // example, 0x0000FF00 gives -256, which is -1.0 dB at the ×256 scale.
    if (type == managerType && id == trimId)
    {
        if (const auto raw = controls->readParameterValue<uint32_t> (type, instance, id))
            model.setValue (FixedPointValue::fromDevice ((int16_t) (*raw & 0xFFFF)), ParameterModelBase::silent);
    }
    else if (type == slotType && id == nameId)
    {
        // The buffer is pre-filled with zeros so that a shorter name ends with a terminator within
        // the field.
        std::string name (nameBytes, '\0');

        // A failed read leaves the name as it was.
        if (controls->getParameterValue (type, instance, id, name) < 0)
            return;

        // This turns the fixed-size field from the device into text, with the label naming the
        // source.
        const auto text =
            shared::ExternalText::fromField (name.data(), name.size(), "the compact device (profile slot name)");
        juce::Logger::writeToLog ("Profile slot " + juce::String (instance) + " name: " + text);
        model.setValue (text, ParameterModelBase::silent);
    }
    else if (type == slotType && id == markerId)
    {
        // Any nonzero marker counts as a SoundID profile.
        if (const auto marker = controls->readParameterValue<uint32_t> (type, instance, id))
            model.setValue (*marker != 0 ? 1 : 0, ParameterModelBase::silent);
    }
    else if (const auto value = controls->readParameterValue<uint8_t> (type, instance, id))
    {
        // The remaining parameters (active slot, unsaved, position, valid) are read as one byte
        // each. Only position and valid are logged.
        if (type == slotType && id == positionId)
            juce::Logger::writeToLog ("USB Profile slot " + juce::String (instance) +
                                      " position: " + juce::String (*value));
        else if (type == slotType && id == validId)
            juce::Logger::writeToLog ("Profile slot " + juce::String (instance) + " valid: " + juce::String (*value));

        model.setValue ((int) *value, ParameterModelBase::silent);
    }
}

// Each command is registered with its command-manager id, its name and the device message code it
// sends.
void VexaMiniProfileManager::registerCommands (juce::ValueTree& deviceTree, shared::CommandManager& commands)
{
    registerCommand (deviceTree, commands, 2, "New Profile", 0);
    registerCommand (deviceTree, commands, 3, "New SoundID Profile", 4);
    registerCommand (deviceTree, commands, 4, "Save Profile", 1);
    registerCommand (deviceTree, commands, 6, "Delete Profile", 2);
    registerCommand (deviceTree, commands, 7, "Duplicate Profile", 3);
    registerCommand (deviceTree, commands, 5, "Save To A New Profile", 5);
}

void VexaMiniProfileManager::registerCommand (juce::ValueTree& deviceTree, shared::CommandManager& commands, int id,
                                              const juce::String& name, uint16_t message)
{
    commands.registerHandler (
        deviceTree, id, name,
        [this, id, message] (Command& command)
        {
            // Every command requires a first argument, including Save, which ignores it. Without
            // that argument, nothing is sent and `doneParameter` is not reset.
            const auto argument = ProfileCommandArgument::first (command.value);

            if (!argument)
            {
                if (id == 2)
                    juce::Logger::writeToLog ("Error: NewProfileHandler called without a profile name");
                else if (id == 3)
                    juce::Logger::writeToLog ("Error: newSoundIdProfileHandler called without a profile name");

                return;
            }

            // The full argument list is passed on, because `sendCommand` reads either the slot or
            // the name from it.
            sendCommand (id, message, command.value);
        });
}

void VexaMiniProfileManager::sendCommand (int id, uint16_t message, const juce::var& arguments)
{
    // Delete and Duplicate send the slot as a single byte. If no slot can be taken from the
    // arguments, they return before `doneParameter` is reset.
    if (id == 6 || id == 7)
    {
        const auto slot = ProfileCommandArgument::slot (arguments);

        if (!slot)
            return;

        juce::Logger::writeToLog ((id == 6 ? "Delete Profile slot: " : "Duplicate Profile slot:") +
                                  juce::String (*slot));
        const auto byte = (uint8_t) *slot;
        controls->sendCommandMessage (message, &byte, 1);
    }
    else if (id == 4)
    {
        juce::Logger::writeToLog ("Save Current Profile");
        // Save carries no data of its own, only four zero bytes.
        const uint8_t zeros[4]{};
        controls->sendCommandMessage (message, zeros, sizeof (zeros));
    }
    else
    {
        // A SoundID profile's name goes as it came; the others are cut to what a slot's name holds.
        auto name = arguments[0].toString();

        // New Profile and Save To A New Profile are cut to a slot name's length, while a SoundID
        // profile's name is sent uncut.
        if (id != 3)
            name = withinNameField (name);

        juce::Logger::writeToLog ((id == 3 ? "New SoundID Profile named: " : "New Profile named: ") + name);
        const auto bytes = ProfileCommandArgument::toDeviceName (name);
        controls->sendCommandMessage (message, static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }

    // `doneParameter` is set to 0 with notification, so its onChange can forward the 0 to PM_READY
    // on the device. It stays 0 until the device reports PM_READY again.
    doneParameter->setValue (0, ParameterModelBase::notifyOnChange);
}
