/*
 * Keeps a two-level map from device key to command id to handler, filled by registerHandler, which
 * also appends a `CMD` {value, name} node to the tree it is given. Each message 106 from the map
 * is copied and handed to dispatchCommand. registerOnEveryDevice stores an entry and listens to
 * the devices tree, and valueTreeChildAdded registers every matching entry on each new `Device`
 * child. The keys that went to each entry are recorded, so unregisterOnEveryDevice can erase
 * exactly those handlers. watchedTrees holds the single listened handle per tree.
 */
#include "commands/CommandManager.h"

#include "devices/Device.h"
#include "model/IDs.h"

#include <algorithm>

namespace shared
{
using Message = messages::CommandMessage<106>;

CommandManager::CommandManager (corvane::network::MessageClientMap& map)
    : messageMap (map)
{
    messageMap.registerMessageHandler<Message> (
        [this] (const Message& received)
        {
            // The map hands over a const message, but handlers take a non-const reference, so a
            // local copy is dispatched.
            auto copy = received;
            dispatchCommand (copy);
        });
}

CommandManager::~CommandManager()
{
    for (auto& tree : watchedTrees)
        tree.removeListener (this);

    // Clearing the 106 handler stops later messages from calling into this destroyed manager.
    messageMap.registerMessageHandler<Message> (nullptr);
    handlers.clear();
}

void CommandManager::registerHandler (juce::ValueTree& tree, int commandId, juce::String name, Handler handler)
{
    const auto hasKey = tree.hasProperty (IDs::key);
    // A keyless tree files its handlers under -1, so the service's `Devices` tree stores them as
    // handlers[-1][commandId].
    const auto deviceKey = hasKey ? (int) tree.getProperty (IDs::key) : -1;

    // A device keeps all its commands in one CMDs child; a tree without a key (the service's own
    // Devices tree) gets a CMDs child of its own for every command, in registration order.
    auto commands = hasKey ? tree.getChildWithName (IDs::CMDs) : juce::ValueTree();

    // With a key, only the first command creates `CMDs` and later ones reuse it; without a key,
    // `commands` is always invalid here, so each command gets a new `CMDs` child.
    if (!commands.isValid())
    {
        commands = juce::ValueTree (IDs::CMDs);
        tree.appendChild (commands, nullptr);
    }

    juce::ValueTree command (IDs::CMD);
    command.setProperty (IDs::value, commandId, nullptr);
    command.setProperty (IDs::name, name, nullptr);
    commands.appendChild (command, nullptr);

    // operator[] creates the device's inner map on first use; a second registration with the same
    // key and id overwrites the stored handler.
    handlers[deviceKey][commandId] = std::move (handler);
}

void CommandManager::registerHandler (Device& device, int commandId, juce::String name, Handler handler)
{
    registerHandler (device.tree, commandId, std::move (name), std::move (handler));
}

void CommandManager::registerOnEveryDevice (const juce::ValueTree& devices, int commandId, juce::String name,
                                            HandlerMaker makeHandler)
{
    // Devices already in the tree are not registered here; only children added later reach
    // valueTreeChildAdded.
    everyDeviceCommands.push_back ({devices, commandId, std::move (name), std::move (makeHandler), {}});

    // ValueTree equality compares the shared tree, so a second call for the same tree adds no
    // second listener, which would otherwise register every command twice per device.
    if (std::find (watchedTrees.begin(), watchedTrees.end(), devices) == watchedTrees.end())
    {
        watchedTrees.push_back (devices);
        watchedTrees.back().addListener (this);
    }
}

void CommandManager::unregisterOnEveryDevice (const juce::ValueTree& devices, int commandId)
{
    for (auto entry = everyDeviceCommands.begin(); entry != everyDeviceCommands.end();)
    {
        // Entries of other trees or other ids are skipped; every matching entry is removed,
        // including duplicates.
        if (entry->devices != devices || entry->commandId != commandId)
        {
            ++entry;
            continue;
        }

        // The handler slot is shared, so a handler stored for the same key and id through
        // registerHandler is erased as well; the published `CMD` nodes stay.
        for (const auto key : entry->registeredKeys)
            if (auto device = handlers.find (key); device != handlers.end())
                device->second.erase (commandId);

        // erase returns the next iterator, so the loop must not also increment.
        entry = everyDeviceCommands.erase (entry);
    }

    // The listener is dropped only when no other entry still uses the tree.
    stopListeningUnlessUsed (devices);
}

void CommandManager::stopListeningUnlessUsed (juce::ValueTree devices)
{
    for (const auto& entry : everyDeviceCommands)
        if (entry.devices == devices)
            return;

    for (auto tree = watchedTrees.begin(); tree != watchedTrees.end(); ++tree)
    {
        if (*tree == devices)
        {
            tree->removeListener (this);
            watchedTrees.erase (tree);
            // Return at once because the iterator is now invalid; there is only one handle per
            // tree.
            return;
        }
    }
}

void CommandManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // The listener also hears children added deeper in the tree; this check and the parent check
    // below keep only `Device` nodes that are direct children of a registered tree.
    if (!child.hasType (IDs::Device))
        return;

    // A `Device` without a key files its handlers under -1.
    const auto deviceKey = child.hasProperty (IDs::key) ? (int) child.getProperty (IDs::key) : -1;

    for (auto& entry : everyDeviceCommands)
    {
        if (entry.devices != parent)
            continue;

        // The key is recorded so that unregisterOnEveryDevice can later erase this handler.
        entry.registeredKeys.push_back (deviceKey);
        // Entries run in registration order, so the device's `CMDs` children follow the order of
        // the registerOnEveryDevice calls.
        registerHandler (child, entry.commandId, entry.name, entry.makeHandler (deviceKey));
    }
}

void CommandManager::dispatchCommand (Message& message)
{
    auto device = handlers.find (message.deviceKey);

    if (device == handlers.end())
        return;

    auto command = device->second.find (message.commandId);

    // An empty std::function is ignored like a missing one.
    if (command == device->second.end() || command->second == nullptr)
        return;

    // A handler may change the registry (a device removed by its own command): run a copy.
    auto handler = command->second;
    // The local copy keeps the function alive even if removeHandlers erases its map entry during
    // the call.
    handler (message);
}

void CommandManager::removeHandlers (int deviceKey)
{
    // Only the handlers go; the device's published `CMD` nodes are left in its tree.
    handlers.erase (deviceKey);
}
} // namespace shared
