/*
 * Sends two requests to the service behind the shown device: a profile file the user picks, and a
 * command that starts the firmware updater. Both go through sendToDeviceNode. It finds the
 * device's Node ancestor, looks up the connected peer by that node's uid, and sends one command
 * message carrying the device's key and a value. The device tree is fetched through the stored
 * function at each request, so the device current at that moment is used.
 */
#include "DeviceServiceRequests.h"

#include "ClientCommands.h"
#include "FileDialogs.h"
#include "messages/CommandMessage.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "profiles/ProfileFileReader.h"

namespace
{
// The service's own command that starts the firmware updater.
constexpr int launchDfuCommand = 13;
} // namespace

DeviceServiceRequests::DeviceServiceRequests (corvane::network::NetworkController& controller,
                                              std::function<juce::ValueTree()> device)
    : networkController (controller)
    , deviceTree (std::move (device))
{
}

void DeviceServiceRequests::chooseAndSendSoundIdProfile()
{
    const FileDialogs::Request request{"Please select the profile you want to load...",
                                       juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.bin"};
    // The dialog answers later, so the weak reference drops the answer if this object has been
    // destroyed by then.
    juce::WeakReference<DeviceServiceRequests> self (this);
    FileDialogs::get().chooseFileToOpen (fileChooser, request,
                                         [self] (const juce::File& file)
                                         {
                                             if (auto* requests = self.get())
                                                 requests->sendSoundIdProfile (file);
                                         });
}

void DeviceServiceRequests::sendSoundIdProfile (const juce::File& file)
{
    // juce::File() is what the dialog delivers when the user cancels.
    if (file == juce::File())
        return;

    // Opened once and read through that descriptor; a folder, a FIFO or a missing file is
    // refused with a log line.
    auto bytes = shared::ProfileFileReader::read (file);

    if (!bytes.has_value())
        return;

    // A file of exactly maximumSoundIdProfileSize bytes is still sent; one byte more is refused.
    if (bytes->getSize() > (size_t) maximumSoundIdProfileSize)
    {
        juce::Logger::writeToLog ("SoundID profile not sent, larger than a peer message may be: " +
                                  juce::String ((juce::int64) bytes->getSize()) + " bytes");
        return;
    }

    sendToDeviceNode (ClientCommands::importSoundIdProfile, juce::var (std::move (*bytes)), "SoundID profile");
}

void DeviceServiceRequests::requestFirmwareUpdate()
{
    // Checked here as well, so a device without a Node ancestor sends nothing and logs nothing.
    if (shared::ValueTreeHelpers::getParentOfType (deviceTree(), shared::IDs::Node).isValid())
        sendToDeviceNode (launchDfuCommand, {}, "Firmware update request");
}

void DeviceServiceRequests::sendToDeviceNode (int commandId, juce::var value, const juce::String& what)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto device = deviceTree();
    const auto node = shared::ValueTreeHelpers::getParentOfType (device, shared::IDs::Node);
    // A uid of 0 still names a node; only an absent uid means there is no peer.
    auto* peer = node.hasProperty (shared::IDs::uid)
                     ? networkController.getNodeManager().getNode ((juce::int64) node.getProperty (shared::IDs::uid))
                     : nullptr;

    if (peer == nullptr || !networkController.isStarted())
    {
        juce::Logger::writeToLog (what + " not sent: the device's service is not connected");
        return;
    }

    shared::messages::CommandMessage<106> command;
    command.commandId = commandId;
    command.deviceKey = (int) device.getProperty (shared::IDs::key, 0);
    command.value = std::move (value);

    // Any std::exception raised while sending is logged under the request's name and not passed on
    // to the caller.
    try
    {
        networkController.sendMessage (command, corvane::network::NetworkController::ToConnection,
                                       peer->getConnectionId());
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog (what + " not sent: " + juce::String (error.what()));
    }
}
