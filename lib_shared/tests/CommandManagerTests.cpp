/*
 * Checks that CommandManager publishes each registered command as a child of a CMDs node under its
 * device's tree, and runs the matching handler when a CommandMessage<106> reaches the
 * MessageClientMap. Messages are serialised and read back through the map just as the network
 * would deliver them. Handlers are looked up by the device key and the command id together. The
 * tests also cover handlers that remove themselves while they run, a manager that is destroyed,
 * and commands that are attached to every device added to a tree later.
 */
#include "commands/CommandManager.h"
#include "core/NetworkStream.h"
#include "devices/Device.h"
#include "model/IDs.h"

#include <gtest/gtest.h>

using namespace shared;
using Command = messages::CommandMessage<106>;

namespace
{
// Builds a message without sending it; the value is an empty var unless one is passed.
Command command (int deviceKey, int commandId, juce::var value = {})
{
    Command message;
    message.deviceKey = deviceKey;
    message.commandId = commandId;
    message.value = value;
    return message;
}

/** Delivers a command through the map as the peer layer would. */
void receive (corvane::network::MessageClientMap& map, const Command& message)
{
    // 1024 bytes is the buffer's capacity. The size is set to the bytes actually written, so the
    // reading stream sees only this one message.
    corvane::network::NetworkMessage buffer (1024);
    auto out = corvane::network::NetworkStream::forWriting (buffer);
    message.serialise (out);
    buffer.size = (std::uint32_t) out.getWrittenSize();
    auto in = corvane::network::NetworkStream::forReading (buffer);
    map.handleMessage (in);
}
} // namespace

TEST (CommandManager, PublishesAndDispatchesByDeviceKeyAndId)
{
    corvane::network::MessageClientMap map;
    CommandManager manager (map);

    Device device ("VEXA", "123");
    device.tree.setProperty (IDs::key, 3, nullptr);
    juce::ValueTree devices (IDs::Devices);

    juce::StringArray ran;
    manager.registerHandler (device, 2, "New Profile", [&] (Command& c) { ran.add ("new " + c.value[0].toString()); });
    // The same command is registered twice under id 4. CMDs then holds three entries (2, 4, 4),
    // but only the later handler runs ("save 2").
    manager.registerHandler (device.tree, 4, "Save Profile", [&] (Command&) { ran.add ("save 1"); });
    manager.registerHandler (device.tree, 4, "Save Profile", [&] (Command&) { ran.add ("save 2"); });
    manager.registerHandler (devices, 11, "Quit", [&] (Command&) { ran.add ("quit"); });
    manager.registerHandler (devices, 9, "Import Vexa Profile", [&] (Command&) { ran.add ("import"); });

    auto cmds = device.tree.getChildWithName (IDs::CMDs);
    ASSERT_EQ (device.tree.getNumChildren(), 1);
    ASSERT_EQ (cmds.getNumChildren(), 3);
    EXPECT_EQ ((int) cmds.getChild (0)[IDs::value], 2);
    EXPECT_EQ (cmds.getChild (0)[IDs::name].toString(), "New Profile");
    EXPECT_EQ ((int) cmds.getChild (2)[IDs::value], 4);
    // The service's own commands (no key): each in a CMDs of its own, in registration order.
    ASSERT_EQ (devices.getNumChildren(), 2);
    EXPECT_EQ (devices.getChild (0).getNumChildren(), 1);
    EXPECT_EQ ((int) devices.getChild (0).getChild (0)[IDs::value], 11);
    EXPECT_EQ ((int) devices.getChild (1).getChild (0)[IDs::value], 9);

    // The handler reads the first element of the array value, so "new ROOM" is recorded.
    receive (map, command (3, 2, juce::Array<juce::var>{"ROOM"}));
    receive (map, command (3, 4));
    receive (map, command (-1, 11));
    receive (map, command (5, 2));  // no device 5
    receive (map, command (3, 99)); // no command 99
    EXPECT_EQ (ran, juce::StringArray ({"new ROOM", "save 2", "quit"}));

    // Calling dispatchCommand directly runs the handler without the map: the count of 4 includes
    // "later".
    manager.registerHandler (device, 99, "Later", [&] (Command&) { ran.add ("later"); });
    auto local = command (3, 99);
    manager.dispatchCommand (local);
    EXPECT_EQ (ran.size(), 4);
}

TEST (CommandManager, RemovedDeviceAndDestroyedManagerRunNothing)
{
    corvane::network::MessageClientMap map;
    int runs = 0;

    {
        CommandManager manager (map);
        juce::ValueTree device (IDs::Device);
        device.setProperty (IDs::key, 0, nullptr);

        // A handler that removes its own device's handlers while it runs, and then still uses
        // what it holds: the registry must have run a copy of it.
        const juce::String label ("ran");
        juce::StringArray ranWith;
        // The label is captured by value, and the lambda goes on using it after removeHandlers(0)
        // has dropped its own registration.
        manager.registerHandler (device, 10, "Reboot Device",
                                 [&manager, &runs, &ranWith, label] (Command&)
                                 {
                                     manager.removeHandlers (0);
                                     ++runs;
                                     ranWith.add (label);
                                 });

        receive (map, command (0, 10));
        receive (map, command (0, 10));
        EXPECT_EQ (runs, 1);
        EXPECT_EQ (ranWith, juce::StringArray ({"ran"}));
        // The manager keeps message type 106 registered in the map only while it exists.
        EXPECT_TRUE (map.hasHandler (106));
    }

    EXPECT_FALSE (map.hasHandler (106));
    // Once the manager is destroyed, a delivered command finds no handler, so runs stays at 1.
    receive (map, command (0, 10));
    EXPECT_EQ (runs, 1);
}

TEST (CommandManager, CommandsForEveryDeviceArePublishedInRegistrationOrder)
{
    corvane::network::MessageClientMap map;
    CommandManager manager (map);
    juce::ValueTree devices (IDs::Devices), elsewhere (IDs::Devices);
    juce::StringArray ran;

    juce::ValueTree early (IDs::Device), other (IDs::Device);
    early.setProperty (IDs::key, 1, nullptr);
    devices.appendChild (early, nullptr);

    // Returns a factory that builds one handler per device key, so the recorded text shows which
    // device ran it.
    const auto maker = [&ran] (juce::String label)
    {
        return [&ran, label] (int key) -> CommandManager::Handler
        { return [&ran, label, key] (Command&) { ran.add (label + " " + juce::String (key)); }; };
    };
    manager.registerOnEveryDevice (devices, 8, "Import SoundID Profile", maker ("soundid"));
    manager.registerOnEveryDevice (devices, 9, "Import Vexa Profile", maker ("profile"));

    juce::ValueTree late (IDs::Device);
    late.setProperty (IDs::key, 2, nullptr);
    manager.registerHandler (late, 13, "LaunchDfu", [] (Command&) {});
    devices.appendChild (late, nullptr);
    other.setProperty (IDs::key, 3, nullptr);
    elsewhere.appendChild (other, nullptr);

    // The early device was appended before the registration and gets none of these commands.
    EXPECT_FALSE (early.getChildWithName (IDs::CMDs).isValid()) << "only devices added afterwards";
    EXPECT_EQ (other.getNumChildren(), 0) << "only devices of that tree";
    const auto cmds = late.getChildWithName (IDs::CMDs);
    ASSERT_EQ (cmds.getNumChildren(), 3);
    // The late device's own command 13 comes first, because its entries for 8 and 9 are only added
    // when it joins the tree.
    EXPECT_EQ ((int) cmds.getChild (0)[IDs::value], 13);
    EXPECT_EQ ((int) cmds.getChild (1)[IDs::value], 8);
    EXPECT_EQ ((int) cmds.getChild (2)[IDs::value], 9);

    receive (map, command (2, 9));
    receive (map, command (2, 8));
    // Key 1 has no command 8, so nothing is recorded; the order of "profile 2" and "soundid 2"
    // follows delivery order, not registration order.
    receive (map, command (1, 8));
    EXPECT_EQ (ran, juce::StringArray ({"profile 2", "soundid 2"}));

    // Unregistered: the handlers it stored go, and later devices do not get it.
    manager.unregisterOnEveryDevice (devices, 8);
    receive (map, command (2, 8));
    receive (map, command (2, 9));
    juce::ValueTree last (IDs::Device);
    last.setProperty (IDs::key, 4, nullptr);
    devices.appendChild (last, nullptr);
    EXPECT_EQ (ran, juce::StringArray ({"profile 2", "soundid 2", "profile 2"}));
    // The device added after the unregistration gets only command 9.
    ASSERT_EQ (last.getChildWithName (IDs::CMDs).getNumChildren(), 1);
    EXPECT_EQ ((int) last.getChildWithName (IDs::CMDs).getChild (0)[IDs::value], 9);
}
