#pragma once

#include "core/MessageClientMap.h"
#include "messages/CommandMessage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>

namespace shared
{
class Device;

/** The device service's registry of device commands. Registering a command publishes it as a
    `CMD` {value, name} under the device tree's `CMDs` and files its handler under the device key
    (-1 for a tree without `key`, such as the service's `Devices`) and the command id; a received
    message 106, or one built inside the service, runs the handler. Message thread only.
*/
class CommandManager
{
public:
    /** The function run for one command. */
    using Handler = std::function<void (messages::CommandMessage<106>&)>;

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

    /** Runs the handler stored for the message's device key and command id; nothing when none. */
    void dispatchCommand (messages::CommandMessage<106>& message);

    /** Drops every handler of a device; called before the device's interface is destroyed, so
        that no command reaches objects that are gone. */
    void removeHandlers (int deviceKey);

private:
    corvane::network::MessageClientMap& messageMap;
    std::map<int, std::map<int, Handler>> handlers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandManager)
};
} // namespace shared
