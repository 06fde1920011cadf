/*
 * Builds the published tree of a device in this family and drives it from one poller. init
 * creates, in order, the State node, meter groups over the first mixer unit, the change-register
 * synchroniser, the input and output control models, the value-model descriptions, the preset
 * manager and the preset commands, and only then starts the poller. Meter groups pull levels on
 * demand through readMeters, while control models attach to the synchroniser the poller updates.
 */
#include "Device/USB/Dax/DaxUsbDeviceInterface.h"

#include "Device/USB/Common/ArrayConverter.h"
#include "Device/USB/Common/DeviceDisplayName.h"
#include "Device/USB/Common/PresetManager.h"
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"
#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "uac/UacExtensionUnit.h"
#include "uac/UacMixerUnit.h"
#include "usb/UsbDevice.h"

namespace IDs = shared::IDs;

namespace
{
constexpr uint8_t inputUnitId = 58;
constexpr uint8_t outputUnitId = 59;
// The change register is the extension unit found by this code and id; the selector is handed to
// its synchroniser.
constexpr uint8_t changeRegisterUnitId = 62;
constexpr uint16_t changeRegisterCode = 0;
constexpr char changeRegisterSelector = 6;

// Command numbers registered with the command manager for saving and loading presets.
constexpr uint16_t saveCommand = 0;
constexpr uint16_t loadCommand = 1;

std::vector<shared::MeterDescription> names (const juce::StringArray& list)
{
    std::vector<shared::MeterDescription> meters;

    for (const auto& name : list)
        meters.emplace_back (name);

    return meters;
}

/** "prefix 1" to "prefix count". */
juce::StringArray numbered (const juce::String& prefix, int count)
{
    juce::StringArray list;

    for (int i = 1; i <= count; ++i)
        list.add (prefix + " " + juce::String (i));

    return list;
}

juce::StringArray joined (std::initializer_list<juce::StringArray> parts)
{
    juce::StringArray list;

    for (const auto& part : parts)
        list.addArray (part);

    return list;
}

// 34 names, Mic 1 to 8, then Digi 1 to 16, then DAW 1 to 10, shared by both tables for product
// 0x000A.
const juce::StringArray largeModelNames = joined ({numbered ("Mic", 8), numbered ("Digi", 16), numbered ("DAW", 10)});

/** The preset name a command carries: its value, or the first element of an array value. */
juce::String presetName (const juce::var& value)
{
    // An empty array gives an empty name; any other value goes through toString, so 3 becomes "3".
    if (const auto* array = value.getArray())
        return array->isEmpty() ? juce::String() : array->getFirst().toString();

    return value.toString();
}

// Runs during static initialisation, adding create under three keys, each product id ORed with the
// same constant; the bool only forces the lambda to run.
const bool registered = []
{
    auto& registry = UsbDeviceInterfaceFactory::uacRegistry();

    for (const uint32_t productId : {0x0006u, 0x0007u, 0x000Au})
        registry[{0x6B3E0000u | productId, UsbDeviceInterfaceFactory::uacKind}] = &DaxUsbDeviceInterface::create;

    return true;
}();
} // namespace

// Meter counts come from the mixer, not from these lists; a product missing here gets an unnamed
// group.
const std::map<uint16_t, std::vector<shared::MeterDescription>> DaxUsbDeviceInterface::DaxInputMeters{
    {0x0006, names ({"Mic 1", "Mic 2", "DAW 1", "DAW 2", "LB 1", "LB 2"})},
    {0x0007, names (joined ({numbered ("Mic", 4), numbered ("DAW", 4), {"LB 1", "LB 2"}}))},
    {0x000A, names (largeModelNames)}};

const std::map<uint16_t, std::vector<shared::MeterDescription>> DaxUsbDeviceInterface::DaxOutputMeters{
    {0x0006, names ({"Out 1", "Out 2", "LB 1", "LB 2"})},
    {0x0007, names ({"Out 1", "Out 2", "HP 1", "HP 2", "LB 1", "LB 2"})},
    {0x000A, names (largeModelNames)}};

DaxUsbDeviceInterface::DaxUsbDeviceInterface (UacLib::UsbDevice* usbDevice)
    : UacUsbDeviceInterface (DeviceDisplayName::fromProductName (usbDevice->getProductName()), "1.0.0", usbDevice)
    , audioDevice (usbDevice)
{
}

DaxUsbDeviceInterface::~DaxUsbDeviceInterface()
{
    // The server was added as a listener only when a mixer existed, so it is removed only then,
    // before member destruction frees it.
    if (meterServer != nullptr)
        poller.removeListener (meterServer.get());
}

std::unique_ptr<UsbDeviceInterface> DaxUsbDeviceInterface::create (UacLib::UsbDevice* device)
{
    return std::make_unique<DaxUsbDeviceInterface> (device);
}

void DaxUsbDeviceInterface::init (shared::Device& publishedDevice, shared::CommandManager* commandManager,
                                  corvane::network::MessageBroadcaster& broadcaster)
{
    const auto productId = audioDevice.getDevice()->getPid();
    juce::ValueTree state (IDs::State);
    publishedDevice.tree.appendChild (state, nullptr);

    // Without a mixer, -1 is what the control models write as their meter group id.
    int inputGroupId = -1;
    int outputGroupId = -1;

    if (audioDevice.getNumMixerUnits() > 0)
    {
        const auto* mixer = audioDevice.getMixerUnitAtIndex (0);
        meterServer = std::make_unique<UacMeterServer> (publishedDevice, broadcaster);

        const auto meterNames = [productId] (const auto& table)
        {
            const auto found = table.find (productId);
            return found != table.end() ? found->second : std::vector<shared::MeterDescription>();
        };

        const auto inputs = (int) mixer->getNumInputChannels();
        const auto outputs = (int) (uint8_t) mixer->getNumOutputChannels();
        // Input levels are read from mixer memory at offset 0 and output levels at offset 1, each
        // with the count fixed here.
        inputGroupId = meterServer->createMeterGroup ({"Input PPM", inputs, meterNames (DaxInputMeters), -1},
                                                      [this, inputs] { return readMeters (inputs, 0); });
        outputGroupId = meterServer->createMeterGroup ({"Output PPM", outputs, meterNames (DaxOutputMeters), -1},
                                                       [this, outputs] { return readMeters (outputs, 1); });
        poller.addListener (meterServer.get());
    }

    if (audioDevice.getNumExtensionUnits() > 0)
    {
        // Without the change register the models get a null synchroniser and are write-only.
        if (auto* changeRegister = audioDevice.getExtensionUnitWithCode (changeRegisterCode, changeRegisterUnitId))
        {
            stateSynchroniser = std::make_unique<UacLib::UacStateSynchroniser> (changeRegister, changeRegisterSelector);
            poller.addStateSynchroniser ([this] { stateSynchroniser->update(); });
        }

        // The control models are built after the synchroniser, because each takes its pointer at
        // construction.
        auto& service = getValueModelService();

        if (auto* inputUnit = audioDevice.getAudioUnitWithId (inputUnitId))
            inputModel = std::make_unique<DaxInputControlModel> (inputUnit, state, service, inputGroupId,
                                                                 stateSynchroniser.get());

        if (auto* outputUnit = audioDevice.getAudioUnitWithId (outputUnitId))
            outputModel = std::make_unique<DaxOutputControlModel> (outputUnit, state, service, outputGroupId,
                                                                   stateSynchroniser.get());
    }

    // Taken after the control models, so every value model they registered is already in the
    // service.
    publishedDevice.tree.appendChild (getValueModelService().getDescriptions(), nullptr);
    presetManager = std::make_unique<PresetManager> (publishedDevice.tree);

    if (commandManager != nullptr)
    {
        // presetManager exists before these handlers are registered, so they can use it.
        commandManager->registerHandler (publishedDevice, saveCommand, "Save Preset",
                                         [this] (shared::messages::CommandMessage<106>& message)
                                         { presetManager->savePreset (presetName (message.value)); });
        commandManager->registerHandler (publishedDevice, loadCommand, "Load Preset",
                                         [this] (shared::messages::CommandMessage<106>& message)
                                         { presetManager->loadPreset (presetName (message.value)); });
    }

    // Polling starts last, once every listener and synchroniser callback is in place.
    poller.start();
}

juce::var DaxUsbDeviceInterface::readMeters (int count, uint16_t offset) const
{
    // Two zero-filled bytes per level, so count 3 reads 6 bytes.
    std::vector<unsigned char> bytes ((size_t) count * 2, 0);
    juce::Array<unsigned short> levels;
    levels.ensureStorageAllocated (count);
    auto* mixer = audioDevice.getMixerUnitAtIndex (0);

    // A zero count skips the request. A failed request returns an empty array, never partial
    // levels.
    if (count > 0 &&
        mixer->sendGetMemRequest (offset, bytes.data(), (unsigned int) bytes.size()) != UacLib::ReturnStatus::success)
        return ArrayConverter<unsigned short>::toVar (levels);

    // Each level is little-endian: bytes 0x34, 0x12 give 0x1234, which is 4660.
    for (int i = 0; i < count; ++i)
        levels.add ((unsigned short) (bytes[(size_t) i * 2] | bytes[(size_t) i * 2 + 1] << 8));

    return ArrayConverter<unsigned short>::toVar (levels);
}
