#pragma once

#include "core/MessageClientMap.h"
#include "messages/CommandMessage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <vector>

namespace shared
{
class Device;

/** The device service's registry of device commands. Registering a command publishes it as a
    `CMD` {value, name} under the device tree's `CMDs` and files its handler under the device key
    (-1 for a tree without `key`, such as the service's `Devices`) and the command id; a received
    message 106, or one built inside the service, runs the handler. Message thread only.
*/
class CommandManager : private juce::ValueTree::Listener
{
public:
    /** The function run for one command. */
    using Handler = std::function<void (messages::CommandMessage<106>&)>;

    /** Makes the handler of a command for the device with that key. */
    using HandlerMaker = std::function<Handler (int deviceKey)>;

    /** Registers the handler of message 106 with `map`, which must outlive this manager. */
    explicit CommandManager (corvane::network::MessageClientMap& map);

    /** Removes the handler of message 106 from the map and drops every command handler. */
    virtual ~CommandManager();

    /** Publishes a command on `tree` and stores its handler, replacing one stored for the same
        device key and id. A tree with a `key` (a device) holds its commands in its one `CMDs`
        child; a tree without one (device key -1) gets a new `CMDs` child for each command. */
    void registerHandler (juce::ValueTree& tree, int commandId, juce::String name, Handler handler);

    /** The same on a device's tree. */
    void registerHandler (Device& device, int commandId, juce::String name, Handler handler);

    /** Registers the command on every `Device` that `devices` gains from now on, with the handler
        `makeHandler` gives for that device's key. Commands registered here for one tree are
        published in the order of these calls. (Owners that each listened to the tree themselves
        and registered from their own listener published in an order JUCE leaves open: it calls
        the listeners of different handles of one tree in the order of the handles' addresses,
        which changed between builds.) */
    void registerOnEveryDevice (const juce::ValueTree& devices, int commandId, juce::String name,
                                HandlerMaker makeHandler);

    /** Stops registering the command on the devices `devices` gains, and drops the handlers that
        registration stored; the published entries stay. */
    void unregisterOnEveryDevice (const juce::ValueTree& devices, int commandId);

    /** Runs the handler stored for the message's device key and command id; nothing when none. */
    void dispatchCommand (messages::CommandMessage<106>& message);

    /** Drops every handler of a device; called before the device's interface is destroyed, so
        that no command reaches objects that are gone. */
    void removeHandlers (int deviceKey);

private:
    /** A command registered on every device a tree gains, and the device keys it went to. */
    struct EveryDeviceCommand
    {
        juce::ValueTree devices;
        int commandId;
        juce::String name;
        HandlerMaker makeHandler;
        std::vector<int> registeredKeys;
    };

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void stopListeningUnlessUsed (juce::ValueTree devices);

    corvane::network::MessageClientMap& messageMap;
    std::map<int, std::map<int, Handler>> handlers;
    std::vector<EveryDeviceCommand> everyDeviceCommands;

    /** One handle per tree of registerOnEveryDevice, which this manager listens to. */
    std::vector<juce::ValueTree> watchedTrees;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandManager)
};
} // namespace shared
