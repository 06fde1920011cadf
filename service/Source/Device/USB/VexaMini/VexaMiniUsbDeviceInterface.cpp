/*
 * Connects one compact vendor device to the published device tree. The constructor creates the
 * controls manager, which talks to the vendor device and reports errors, and the synchroniser
 * built on it. init publishes the serial number and checks the firmware version; only for a
 * compatible version does it create the command, the meters and the room-correction, input,
 * router, output and profile models, attach their state to the tree and start the synchroniser's
 * timer. stop halts that timer once, and the destructor calls it before the members are destroyed.
 */
#include "Device/USB/VexaMini/VexaMiniUsbDeviceInterface.h"

#include "Device/USB/Common/DeviceDisplayName.h"
#include "Device/USB/Common/FirmwareUpdateLauncher.h"
#include "Device/USB/Common/PresetManager.h"
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"
#include "Device/USB/Common/VectorConverter.h"
#include "commands/CommandManager.h"
#include "corvane_text/ExternalText.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "profiles/VersionCompatibility.h"

// The vendor layer's headers sit at the root of its include folder.
#include <Device.h>

#include <cstring>

namespace IDs = shared::IDs;

namespace
{
constexpr int launchDfuCommand = 13;
constexpr uint8_t serialNumberType = 0;
constexpr uint8_t serialNumberInstance = 0;
constexpr uint8_t serialNumberId = 1;
constexpr uint16_t preDspMeterId = 0;
constexpr uint16_t postDspMeterId = 1;

// Adds create to the factory registry under this product's key during static initialisation; the
// flag exists only to make the lambda run.
const bool registered = []
{
    UsbDeviceInterfaceFactory::corvaneDeviceRegistry()[{0x6B3E0013u, UsbDeviceInterfaceFactory::corvaneDeviceKind}] =
        &VexaMiniUsbDeviceInterface::create;
    return true;
}();

// A null device gives an empty name; otherwise invalid characters in the product name are
// replaced, and the quoted label is passed along as the text's description.
juce::String productNameOf (CorvaneDevices::Device* device)
{
    return device != nullptr
               ? shared::ExternalText::replaceInvalid (device->getProductName(), "the compact device (product name)")
               : juce::String();
}

std::vector<shared::MeterDescription> meterNames (const juce::StringArray& names)
{
    std::vector<shared::MeterDescription> meters;

    for (const auto& name : names)
        meters.emplace_back (name);

    return meters;
}
} // namespace

// The synchroniser is constructed from controlsManager.get(), so controlsManager must be
// initialised first, which member order decides.
VexaMiniUsbDeviceInterface::VexaMiniUsbDeviceInterface (CorvaneDevices::Device* vendorDevice, ErrorFunction onError)
    : CorvaneDeviceInterface (DeviceDisplayName::fromProductName (productNameOf (vendorDevice)), "1.0.0", vendorDevice)
    , controlsManager (std::make_unique<CorvaneDeviceControlsManager> (vendorDevice, std::move (onError)))
    , synchroniser (std::make_unique<CorvaneDeviceSynchroniser> (controlsManager.get()))
{
}

VexaMiniUsbDeviceInterface::~VexaMiniUsbDeviceInterface()
{
    // Stops the synchroniser's timer before any member is destroyed, so no handler runs against a
    // model that is being destroyed.
    stop();
    juce::Logger::writeToLog ("~VexaMiniUsbDeviceInterface()");

    // The synchroniser's handlers point into the models and the controls manager: it goes first,
    // as the members' reverse order has it.
}

std::unique_ptr<UsbDeviceInterface> VexaMiniUsbDeviceInterface::create (CorvaneDevices::Device* vendorDevice,
                                                                        ErrorFunction onError)
{
    return std::make_unique<VexaMiniUsbDeviceInterface> (vendorDevice, std::move (onError));
}

void VexaMiniUsbDeviceInterface::stop()
{
    // Every failing request asks for a stop (start-up reads fail in dozens): one is enough.
    if (std::exchange (stopped, true))
        return;

    juce::Logger::writeToLog ("Vexa Mini Stopping");
    synchroniser->stopTimer();
}

// A negative count means the read failed and gives an empty serial; otherwise the text is cut at
// its terminator before invalid characters are replaced.
void VexaMiniUsbDeviceInterface::publishSerialNumber (juce::ValueTree& deviceTree)
{
    std::string text;
    const auto count =
        controlsManager->getParameterValue (serialNumberType, serialNumberInstance, serialNumberId, text);
    const auto serial = count < 0 ? juce::String()
                                  : shared::ExternalText::replaceInvalid (
                                        text.data(), shared::ExternalText::terminatedLength (text.data(), text.size()),
                                        "the compact device (serial number)");

    deviceTree.setProperty (IDs::serialNumber, serial, nullptr);
    // setProperty notifies only on a change, so the explicit message lets listeners hear the
    // serial even when it matches the stored value.
    deviceTree.sendPropertyChangeMessage (IDs::serialNumber);
}

void VexaMiniUsbDeviceInterface::init (shared::Device& publishedDevice, shared::CommandManager* commandManager,
                                       corvane::network::MessageBroadcaster& broadcaster)
{
    auto& tree = publishedDevice.tree;
    const auto version = tree[IDs::version].toString();
    const auto minVersion = tree[IDs::minVersion].toString();
    publishSerialNumber (tree);

    // An incompatible firmware builds no models and never starts the timer, with only the serial
    // number published; the message box's callback launches the firmware update.
    if (!shared::version::isCompatible (version, minVersion))
    {
        alertBox = ScopedMessageBox::show (juce::MessageBoxOptions()
                                               .withIconType (juce::MessageBoxIconType::NoIcon)
                                               .withTitle ("Vexa Firmware Update Required")
                                               .withMessage ("Press OK to perform a firmware update.")
                                               .withButton ("OK"),
                                           launchFirmwareUpdate);
        juce::Process::makeForegroundProcess();
        return;
    }

    createCommandAndMeters (publishedDevice, commandManager, broadcaster);

    juce::ValueTree state (IDs::State);
    auto& service = getValueModelService();

    // The room-correction model comes first because it appends the RoomCorrection node that the
    // input-control model attaches to.
    roomCorrectionModel =
        std::make_unique<VexaMiniRoomCorrectionModel> (state, service, controlsManager.get(), synchroniser.get());
    auto roomCorrection = state.getChildWithName (IDs::RoomCorrection);
    dspInputControlModel = std::make_unique<VexaMiniDspInputControlModel> (roomCorrection, service,
                                                                           controlsManager.get(), synchroniser.get());
    juce::ValueTree routers (IDs::Routers);
    state.appendChild (routers, nullptr);
    dspRouterModel =
        std::make_unique<VexaMiniDspRouterModel> (routers, service, controlsManager.get(), synchroniser.get());
    outputControlModel =
        std::make_unique<VexaMiniOutputControlModel> (state, service, controlsManager.get(), synchroniser.get());
    profileManager = std::make_unique<VexaMiniProfileManager> (controlsManager.get(), state, tree, service,
                                                               commandManager, synchroniser.get());

    // The state is attached after the descriptions, and the timer starts last, so every watch has
    // registered its handler before the first poll.
    tree.appendChild (service.getDescriptions(), nullptr);
    presetManager = std::make_unique<PresetManager> (tree);
    tree.appendChild (state, nullptr);
    synchroniser->startTimer (CorvaneDeviceSynchroniser::intervalMs);
}

void VexaMiniUsbDeviceInterface::createCommandAndMeters (shared::Device& publishedDevice,
                                                         shared::CommandManager* commandManager,
                                                         corvane::network::MessageBroadcaster& broadcaster)
{
    // Built once and shared by all instances: the pre-DSP group has two meters and the post-DSP
    // group has three.
    static const auto preDspChannelNames = meterNames ({"L", "R"});
    static const auto postDspChannelNames = meterNames ({"L", "R", "SUB"});

    if (commandManager != nullptr)
        commandManager->registerHandler (publishedDevice, launchDfuCommand, "LaunchDfu",
                                         [] (shared::messages::CommandMessage<106>&) { launchFirmwareUpdate (0); });

    // The level buffers are sized before the groups are created, because each group's callback
    // fills its own buffer in place through getMeterLevels and then converts it.
    meterServer = std::make_unique<MeterServer> (publishedDevice, broadcaster);
    preDspLevels.resize (preDspChannelNames.size(), 0);
    postDspLevels.resize (postDspChannelNames.size(), 0);

    meterServer->createMeterGroup ({"Pre PPM", (int) preDspChannelNames.size(), preDspChannelNames, -1},
                                   [this]
                                   {
                                       controlsManager->getMeterLevels (preDspMeterId, preDspLevels);
                                       return VectorConverter<unsigned short>::toVar (preDspLevels);
                                   });
    meterServer->createMeterGroup ({"Post PPM", (int) postDspChannelNames.size(), postDspChannelNames, -1},
                                   [this]
                                   {
                                       controlsManager->getMeterLevels (postDspMeterId, postDspLevels);
                                       return VectorConverter<unsigned short>::toVar (postDspLevels);
                                   });
    // The synchroniser keeps only a plain pointer, so meterServer must outlive the synchroniser's
    // use of it.
    synchroniser->meterServer = meterServer.get();
}
