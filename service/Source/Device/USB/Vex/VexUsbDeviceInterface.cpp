/*
 * Builds the interface of the flagship USB audio device and registers its create function with the
 * interface factory when the program starts. `init` first compares the published firmware version
 * with the minimum; when that check fails it only shows an alert that launches the firmware
 * updater. Otherwise it creates the meter server and four meter groups, each of which reads 16-bit
 * levels from a unit's memory on every poll. It then creates a state synchroniser on the system
 * unit's change register and builds the control models, the preset store and the profile manager
 * into a `State` node. The poller is started last, and the destructor stops it before any member
 * is destroyed.
 */
#include "Device/USB/Vex/VexUsbDeviceInterface.h"

#include "Device/USB/Common/ArrayConverter.h"
#include "Device/USB/Common/FirmwareUpdateLauncher.h"
#include "Device/USB/Common/PresetManager.h"
#include "Device/USB/Common/UacMeterServer.h"
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"
#include "Device/USB/Vex/MixerModel.h"
#include "Device/USB/Vex/VexAesRouterModel.h"
#include "Device/USB/Vex/VexApplicationSync.h"
#include "Device/USB/Vex/VexDspInputControlModel.h"
#include "Device/USB/Vex/VexDspRouterModel.h"
#include "Device/USB/Vex/VexInputControlModel.h"
#include "Device/USB/Vex/VexMixerConfig.h"
#include "Device/USB/Vex/VexOutputControlModel.h"
#include "Device/USB/Vex/VexOutputRouterModel.h"
#include "Device/USB/Vex/VexProfileManager.h"
#include "Device/USB/Vex/VexRendererModel.h"
#include "Device/USB/Vex/VexRoomCorrectionModel.h"
#include "Device/USB/Vex/VexSystemModel.h"
#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "meters/MeterDescription.h"
#include "meters/MeterGroupDescription.h"
#include "model/IDs.h"
#include "polling/UacStateSynchroniser.h"
#include "profiles/VersionCompatibility.h"
#include "usb/UsbDevice.h"

namespace IDs = shared::IDs;

namespace
{
// Vendor id in the upper 16 bits and product id in the lower; paired with `uacKind`, it is the key
// of this device in the factory's registry.
constexpr uint32_t flagshipVidPid = 0x6B3E000E;

// UAC unit ids passed to `unitWithId`; the meter groups also read memory from `dspInputUnit`,
// `outputUnit` and `mixerUnit`.
enum Unit : uint8_t
{
    mixerBusUnit = 12,
    dspInputUnit = 14,
    outputUnit = 15,
    dspRouterUnit = 51,
    outputRouterUnit = 54,
    inputUnit = 58,
    aesRouterUnit = 63,
    soloUnit = 70,
    mixerUnit = 71
};

// Numbers of the commands this interface registers itself with the command manager.
enum Command
{
    saveToFileCommand = 0,
    loadFileCommand = 1,
    launchDfuCommand = 13
};

/** The device's change register: this selector of its system extension unit. */
constexpr char changeRegisterSelector = 13;

// Codes looked up with `getExtensionUnitsWithCode`; only the first unit with a code is used, and a
// code with no unit gives null.
enum ExtensionCode : uint16_t
{
    systemExtensionCode = 0,
    roomCorrectionExtensionCode = 3,
    profileSlotExtensionCode = 4,
    profileManagerExtensionCode = 6
};

// Runs during static initialisation, so the factory can create this interface before any instance
// exists.
const bool registered = []
{
    UsbDeviceInterfaceFactory::uacRegistry()[{flagshipVidPid, UsbDeviceInterfaceFactory::uacKind}] =
        &VexUsbDeviceInterface::create;
    return true;
}();

std::vector<shared::MeterDescription> describe (const juce::StringArray& names)
{
    std::vector<shared::MeterDescription> meters;

    for (const auto& name : names)
        meters.emplace_back (name);

    return meters;
}

// Sixteen speaker names, where only the fourth differs between groups: "LFE" before the DSP and
// "SUB" after it.
juce::StringArray speakerNames (const juce::String& fourth)
{
    return {"L", "R", "C", fourth, "LS", "RS", "LRS", "RRS", "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};
}

/** A preset command's argument: the name itself, or the first element of an array. */
juce::String presetName (const juce::var& argument)
{
    return (argument.isArray() ? argument[0] : argument).toString();
}
} // namespace

// Handed to the base class; `init` itself compares the tree's `version` and `minVersion`
// properties.
const juce::String VexUsbDeviceInterface::minimumFirmwareVersion{"1.1.4"};

// A null device gives an empty product string and so an empty name.
VexUsbDeviceInterface::VexUsbDeviceInterface (UacLib::UsbDevice* usbDevice)
    : UacUsbDeviceInterface (
          nameFromProductString (usbDevice != nullptr ? usbDevice->getProductName() : juce::String()),
          minimumFirmwareVersion, usbDevice)
    , audioDevice (usbDevice)
{
    // Uses `registered` so it is not reported as unused.
    juce::ignoreUnused (registered);
}

VexUsbDeviceInterface::~VexUsbDeviceInterface()
{
    juce::Logger::writeToLog ("~VexUsbDeviceInterface()");

    // No tick may reach a member that is being destroyed.
    poller.stop();
}

std::unique_ptr<UsbDeviceInterface> VexUsbDeviceInterface::create (UacLib::UsbDevice* usbDevice)
{
    return std::make_unique<VexUsbDeviceInterface> (usbDevice);
}

juce::String VexUsbDeviceInterface::nameFromProductString (const juce::String& productString)
{
    // The removal ignores case and is applied before spaces go, so " vexa studio " becomes
    // "vexastudio".
    return productString.replace ("Corvane", "", true).removeCharacters (" ");
}

const std::vector<shared::MeterDescription>& VexUsbDeviceInterface::preDspChannelNames()
{
    // Built on the first call and then returned by reference, so the meter groups keep a
    // description list that stays valid.
    static const auto names = describe (speakerNames ("LFE"));
    return names;
}

const std::vector<shared::MeterDescription>& VexUsbDeviceInterface::postDspChannelNames()
{
    static const auto names = describe (speakerNames ("SUB"));
    return names;
}

const std::vector<shared::MeterDescription>& VexUsbDeviceInterface::mixerInputChannelNames()
{
    // 24 names in order (DAW 1–6, MIC 1–2, OPT 1–16), matching the 24 levels that `buildModels`
    // reads for this group.
    static const auto names = []
    {
        juce::StringArray all;

        for (int i = 1; i <= 6; ++i)
            all.add ("DAW " + juce::String (i));

        all.addArray ({"MIC 1", "MIC 2"});

        for (int i = 1; i <= 16; ++i)
            all.add ("OPT " + juce::String (i));

        return describe (all);
    }();

    return names;
}

const std::vector<shared::MeterDescription>& VexUsbDeviceInterface::mixerOutputChannelsNames()
{
    // Six names, matching the six levels of the mixer's outputs.
    static const auto names = describe ({"MAIN MIX L", "MAIN MIX R", "CUE A L", "CUE A R", "CUE B L", "CUE B R"});
    return names;
}

void VexUsbDeviceInterface::init (shared::Device& publishedDevice, shared::CommandManager* commandManager,
                                  corvane::network::MessageBroadcaster& broadcaster)
{
    if (!shared::version::isCompatible (publishedDevice.tree[IDs::version].toString(),
                                        publishedDevice.tree[IDs::minVersion].toString()))
    {
        // Nothing else is built: the device is published with its common properties only.
        showFirmwareAlert();
        // No meter server, poller start or models exist on this path; the device keeps only its
        // common properties.
        return;
    }

    // The updater is launched with argument 0 here, while the alert passes `launchFirmwareUpdate`
    // itself as its callback.
    if (commandManager != nullptr)
        commandManager->registerHandler (publishedDevice, launchDfuCommand, "LaunchDfu",
                                         [] (shared::messages::CommandMessage<106>&) { launchFirmwareUpdate (0); });

    juce::ValueTree state (IDs::State);

    // Has to exist before any `createMeterGroup` call, which dereferences it, and is added as a
    // poll listener so that it is ticked.
    meterServer = std::make_unique<UacMeterServer> (publishedDevice, broadcaster);
    poller.addListener (meterServer.get());

    // The buffers are sized before their groups are created because each read fills `size() * 2`
    // bytes, here 32 bytes for 16 levels.
    preDspLevels.resize (16);
    postDspLevels.resize (16);
    createMeterGroup ("Pre PPM", preDspChannelNames(), dspInputUnit, 0, preDspLevels);
    createMeterGroup ("Post PPM", postDspChannelNames(), outputUnit, 0, postDspLevels);

    // With no system extension unit there is no synchroniser, and every model receives null.
    if (auto* systemUnit = audioDevice.getExtensionUnitsWithCode (systemExtensionCode).getFirst())
    {
        stateSynchroniser = std::make_unique<UacLib::UacStateSynchroniser> (systemUnit, changeRegisterSelector);
        poller.addStateSynchroniser ([this] { stateSynchroniser->update(); });
    }

    // Runs after the synchroniser is created so that every model gets it.
    buildModels (publishedDevice, commandManager, state);

    // Placed here, after `buildModels`, so the descriptions include the value models that the
    // models just registered.
    publishedDevice.tree.appendChild (getValueModelService().getDescriptions(), nullptr);
    presetManager = std::make_unique<PresetManager> (publishedDevice.tree);

    // The preset manager exists by now, so the handlers' `presetManager` is never null when a
    // command arrives.
    if (commandManager != nullptr)
        registerPresetCommands (publishedDevice, *commandManager);

    profileManager = std::make_unique<VexProfileManager> (
        extensionUnitWithCode (profileManagerExtensionCode), extensionUnitWithCode (profileSlotExtensionCode),
        publishedDevice, state, getValueModelService(), commandManager, stateSynchroniser.get());

    // `State` is attached only after every model and the profile manager have filled it in.
    publishedDevice.tree.appendChild (state, nullptr);
    poller.start();
}

void VexUsbDeviceInterface::buildModels (shared::Device& publishedDevice, shared::CommandManager* commandManager,
                                         juce::ValueTree& state)
{
    auto& service = getValueModelService();
    auto* synchroniser = stateSynchroniser.get();
    // May be null; the system and renderer models both receive the same pointer.
    auto* systemUnit = extensionUnitWithCode (systemExtensionCode);

    systemModel = std::make_unique<VexSystemModel> (systemUnit, publishedDevice, state, service, commandManager,
                                                    audioDevice, synchroniser);
    inputControlModel = std::make_unique<VexInputControlModel> (unitWithId (inputUnit), state, service, synchroniser);

    roomCorrectionModel = std::make_unique<VexRoomCorrectionModel> (
        extensionUnitWithCode (roomCorrectionExtensionCode), unitWithId (outputUnit), state, service, synchroniser);

    // The master input sits inside the room correction's node, as its last child.
    auto roomCorrection = state.getChildWithName (IDs::RoomCorrection);

    // One `Routers` node shared by the three router models, appended in the order they are built.
    juce::ValueTree routers (IDs::Routers);
    state.appendChild (routers, nullptr);
    dspRouterModel = std::make_unique<VexDspRouterModel> (unitWithId (dspRouterUnit), routers, service, synchroniser);
    outputRouterModel =
        std::make_unique<VexOutputRouterModel> (unitWithId (outputRouterUnit), routers, service, synchroniser);
    aesRouterModel = std::make_unique<VexAesRouterModel> (unitWithId (aesRouterUnit), routers, service, synchroniser);
    dspInputControlModel =
        std::make_unique<VexDspInputControlModel> (unitWithId (dspInputUnit), roomCorrection, service, synchroniser);
    outputControlModel = std::make_unique<VexOutputControlModel> (unitWithId (outputUnit), unitWithId (soloUnit), state,
                                                                  service, synchroniser);
    // `dynamic_cast` gives null when the unit is missing or is not of the expected class.
    mixerModel = std::make_unique<MixerModel> (dynamic_cast<UacLib::UacExtensionUnit*> (unitWithId (mixerUnit)),
                                               dynamic_cast<UacLib::UacFeatureUnit*> (unitWithId (mixerBusUnit)), state,
                                               service, VexMixerConfig(), synchroniser);

    // The mixer's inputs and outputs are read from the same unit at memory offsets 0 and 1,
    // filling 48 and 12 bytes.
    mixerInputLevels.resize (24);
    mixerOutputLevels.resize (6);
    createMeterGroup ("Mixer Inputs", mixerInputChannelNames(), mixerUnit, 0, mixerInputLevels);
    createMeterGroup ("Mixer Outputs", mixerOutputChannelsNames(), mixerUnit, 1, mixerOutputLevels);

    rendererModel = std::make_unique<VexRendererModel> (systemUnit, state, service, synchroniser);
    applicationSync = std::make_unique<VexApplicationSync> (state, service);
}

void VexUsbDeviceInterface::registerPresetCommands (shared::Device& publishedDevice,
                                                    shared::CommandManager& commandManager)
{
    commandManager.registerHandler (publishedDevice, saveToFileCommand, "Save To File",
                                    [this] (shared::messages::CommandMessage<106>& message)
                                    { presetManager->savePreset (presetName (message.value)); });
    commandManager.registerHandler (publishedDevice, loadFileCommand, "Load File",
                                    [this] (shared::messages::CommandMessage<106>& message)
                                    { presetManager->loadPreset (presetName (message.value)); });
}

void VexUsbDeviceInterface::showFirmwareAlert()
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::NoIcon)
                             .withTitle ("Vexa Firmware Update Required")
                             .withMessage ("Press OK to perform a firmware update.")
                             .withButton ("OK");

    // However the alert is dismissed, the updater is started; destroying the interface closes
    // it without that.
    firmwareAlert = ScopedMessageBox::show (options, launchFirmwareUpdate);
    juce::Process::makeForegroundProcess();
}

void VexUsbDeviceInterface::createMeterGroup (const juce::String& groupName,
                                              const std::vector<shared::MeterDescription>& meters, uint8_t unitId,
                                              uint16_t memoryOffset, juce::Array<uint16_t>& buffer)
{
    // Looked up once, when the group is created; with a null unit nothing is read and the buffer
    // keeps the zeros it was sized with.
    auto* unit = unitWithId (unitId);

    // The levels are 16-bit little-endian words; a failed read leaves zeros and is not reported.
    meterServer->createMeterGroup (
        {groupName, (int) meters.size(), meters, -1},
        [unit, memoryOffset, &buffer]
        {
            if (unit != nullptr)
            {
                // Fills the buffer in place; the buffer is captured by reference, so it is a
                // member that lives as long as the interface.
                unit->sendGetMemRequest (memoryOffset, reinterpret_cast<unsigned char*> (buffer.getRawDataPointer()),
                                         (unsigned int) buffer.size() * 2);

                // Swaps the bytes of each word only on big-endian hosts; on little-endian hosts
                // the device words already read correctly.
                for (auto& level : buffer)
                    level = juce::ByteOrder::swapIfBigEndian (level);
            }

            return ArrayConverter<unsigned short>::toVar (buffer);
        });
}

UacLib::UacAudioUnitBase* VexUsbDeviceInterface::unitWithId (uint8_t id) const
{
    // Null when the device has no unit with that id.
    return audioDevice.getAudioUnitWithId (id);
}

UacLib::UacAudioUnitBase* VexUsbDeviceInterface::extensionUnitWithCode (uint16_t code) const
{
    return audioDevice.getExtensionUnitsWithCode (code).getFirst();
}
