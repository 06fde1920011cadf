#include "commands/CommandManager.h"

#include "devices/Device.h"
#include "model/IDs.h"

namespace shared
{
using Message = messages::CommandMessage<106>;

CommandManager::CommandManager (corvane::network::MessageClientMap& map)
    : messageMap (map)
{
    messageMap.registerMessageHandler<Message> (
        [this] (const Message& received)
        {
            auto copy = received;
            dispatchCommand (copy);
        });
}

CommandManager::~CommandManager()
{
    messageMap.registerMessageHandler<Message> (nullptr);
    handlers.clear();
}

void CommandManager::registerHandler (juce::ValueTree& tree, int commandId, juce::String name, Handler handler)
{
    const auto hasKey = tree.hasProperty (IDs::key);
    const auto deviceKey = hasKey ? (int) tree.getProperty (IDs::key) : -1;

    // A device keeps all its commands in one CMDs child; a tree without a key (the service's own
    // Devices tree) gets a CMDs child of its own for every command, in registration order.
    auto commands = hasKey ? tree.getChildWithName (IDs::CMDs) : juce::ValueTree();

    if (!commands.isValid())
    {
        commands = juce::ValueTree (IDs::CMDs);
        tree.appendChild (commands, nullptr);
    }

    juce::ValueTree command (IDs::CMD);
    command.setProperty (IDs::value, commandId, nullptr);
    command.setProperty (IDs::name, name, nullptr);
    commands.appendChild (command, nullptr);

    handlers[deviceKey][commandId] = std::move (handler);
}

void CommandManager::registerHandler (Device& device, int commandId, juce::String name, Handler handler)
{
    registerHandler (device.tree, commandId, std::move (name), std::move (handler));
}

void CommandManager::dispatchCommand (Message& message)
{
    auto device = handlers.find (message.deviceKey);

    if (device == handlers.end())
        return;

    auto command = device->second.find (message.commandId);

    if (command == device->second.end() || command->second == nullptr)
        return;

    // A handler may change the registry (a device removed by its own command): run a copy.
    auto handler = command->second;
    handler (message);
}

void CommandManager::removeHandlers (int deviceKey)
{
    handlers.erase (deviceKey);
}
} // namespace shared
