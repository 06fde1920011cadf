/*
 * Builds one device command and sends it to the connection of the device's service node. Before
 * sending it checks, in this order, that the controller runs, that a node uid exists and that the
 * node manager still knows that node. Each failed check, and any exception thrown while sending,
 * logs one line and returns false.
 */
#include "DeviceCommandSender.h"

#include "messages/CommandMessage.h"

DeviceCommandSender::DeviceCommandSender (corvane::network::NetworkController& controllerToUse,
                                          std::optional<juce::int64> uid, int key)
    : controller (controllerToUse)
    , nodeUid (uid)
    , deviceKey (key)
{
}

bool DeviceCommandSender::send (int commandId, const juce::var& argument) const
{
    const auto describe = [&] { return "Device command " + juce::String (commandId) + " not sent: "; };

    if (!controller.isStarted())
    {
        juce::Logger::writeToLog (describe() + "the peer controller is not running");
        return false;
    }

    if (!nodeUid.has_value())
    {
        juce::Logger::writeToLog (describe() + "the device has no service node");
        return false;
    }

    auto* node = controller.getNodeManager().getNode (*nodeUid);

    if (node == nullptr)
    {
        juce::Logger::writeToLog (describe() + "service node " + juce::String (*nodeUid) + " is unknown");
        return false;
    }

    shared::messages::CommandMessage<106> message;
    message.commandId = commandId;
    message.deviceKey = deviceKey;
    // The argument becomes the single element of the message's value array.
    message.value.append (argument);

    try
    {
        controller.sendMessage (message, corvane::network::NetworkController::ToConnection, node->getConnectionId());
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog (describe() + error.what());
        return false;
    }

    return true;
}
