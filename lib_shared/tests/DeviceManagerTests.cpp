/*
 * Checks that DeviceManager gives devices keys from a counter that never repeats, and tells its
 * listeners when devices are added or removed. A listener added later is told about the devices
 * already there. Removing a device through a manager that holds a CommandManager also drops that
 * device's command handlers. A listener removed in the middle of a notification is not called, and
 * a bare Device tree holds only its name and uid.
 */
#include "commands/CommandManager.h"
#include "controller/NetworkController.h"
#include "devices/DeviceManager.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace shared;

namespace
{
/** A device manager that can remove devices, as the service's USB device manager does. */
struct TestDeviceManager : DeviceManager
{
    using DeviceManager::DeviceManager;
    using DeviceManager::removeDevice;
};

// Records "+name" for each device added and "-name" for each one removed, in the order it is told.
struct Recorder : DeviceManager::Listener
{
    void deviceAdded (Device* d) override { events.add ("+" + d->tree[IDs::name].toString()); }
    void deviceRemoved (Device* d) override { events.add ("-" + d->tree[IDs::name].toString()); }
    juce::StringArray events;
};

} // namespace

TEST (DeviceManager, KeysListenersAndRemoval)
{
    corvane::network::NetworkController controller (corvane::network::NetworkConfiguration ("_servus._test"),
                                                    {7, corvane::network::NodeType::Server, "test", false, 0});
    TestDeviceManager manager (controller, nullptr);
    Recorder early, late;
    manager.addListener (&early);
    // A null listener is accepted, and the notifications after it still reach every other
    // listener.
    manager.addListener (nullptr);

    // Keys come from one process-wide counter that never repeats.
    auto first = std::make_unique<Device> ("A", "1");
    manager.setDeviceKey (first.get());
    const int base = first->tree[IDs::key];
    // A key already set by setDeviceKey is kept when the device is added; B is added without one
    // and gets base + 1.
    manager.addDevice (std::move (first));
    manager.addDevice (std::make_unique<Device> ("B", "2"));
    EXPECT_EQ ((int) manager.getDevices()[1]->tree[IDs::key], base + 1);

    auto preset = std::make_unique<Device> ("C", "3");
    // A key that is already set is kept as it is, so C still has 7000.
    preset->tree.setProperty (IDs::key, 7000, nullptr);
    manager.addDevice (std::move (preset));
    EXPECT_EQ ((int) manager.getDevices()[2]->tree[IDs::key], 7000);

    auto twice = std::make_unique<Device> ("D", "4");
    manager.setDeviceKey (twice.get());
    manager.setDeviceKey (twice.get());
    EXPECT_EQ ((int) twice->tree[IDs::key], base + 3);

    manager.addListener (&late);
    // A listener added late is told about the three existing devices once, even though it is added
    // twice.
    manager.addListener (&late);
    EXPECT_EQ (early.events, juce::StringArray ({"+A", "+B", "+C"}));
    EXPECT_EQ (late.events, juce::StringArray ({"+A", "+B", "+C"}));

    manager.removeDevice (manager.getDevices()[0]);
    EXPECT_EQ (early.events.joinIntoString (","), "+A,+B,+C,-A");
    EXPECT_EQ (manager.getDevices().size(), 2u);

    // A device opened again later gets a new key.
    manager.addDevice (std::make_unique<Device> ("A", "1"));
    EXPECT_EQ ((int) manager.getDevices().back()->tree[IDs::key], base + 4);

    {
        corvane::test::LogCapture logger;
        manager.log();
        // Each line shows the device's position in the list, not its key, followed by its name.
        EXPECT_EQ (logger.lines(), juce::StringArray ({"Devices:", "\t0 B", "\t1 C", "\t2 A"}));
    }

    manager.removeListener (&early);
    manager.removeListener (&late);
}

TEST (DeviceManager, RemovedDeviceTakesItsCommandHandlersAlong)
{
    corvane::network::NetworkController controller (corvane::network::NetworkConfiguration ("_servus._test"),
                                                    {7, corvane::network::NodeType::Server, "test", false, 0});
    corvane::network::MessageClientMap map;
    CommandManager commands (map);
    // With a CommandManager given, removing a device also drops the handlers registered for that
    // device's key.
    TestDeviceManager manager (controller, &commands);
    juce::StringArray ran;

    for (auto* name : {"A", "B"})
    {
        auto device = std::make_unique<Device> (name, name);
        // The key has to be set before registerHandler, because the handler is stored under that
        // key.
        manager.setDeviceKey (device.get());
        commands.registerHandler (*device, 10, "Reboot Device", [&ran, name] (auto&) { ran.add (name); });
        manager.addDevice (std::move (device));
    }

    const int keyA = manager.getDevices()[0]->tree[IDs::key];
    const int keyB = manager.getDevices()[1]->tree[IDs::key];
    manager.removeDevice (manager.getDevices()[0]);

    for (int key : {keyA, keyB})
    {
        messages::CommandMessage<106> reboot;
        reboot.deviceKey = key;
        reboot.commandId = 10;
        commands.dispatchCommand (reboot);
    }

    // Only B's reboot runs; the command sent to A's old key finds no handler.
    EXPECT_EQ (ran, juce::StringArray ({"B"}));
}

TEST (DeviceManager, AListenerRemovedDuringANotificationIsNotCalled)
{
    corvane::network::NetworkController controller (corvane::network::NetworkConfiguration ("_servus._test"),
                                                    {7, corvane::network::NodeType::Server, "test", false, 0});
    TestDeviceManager manager (controller, nullptr);
    Recorder removed;

    // Removes another listener while deviceAdded is being delivered. That listener was added after
    // this one, so it is still waiting to be notified when this runs.
    struct Remover : DeviceManager::Listener
    {
        void deviceAdded (Device*) override { manager->removeListener (other); }
        void deviceRemoved (Device*) override {}
        DeviceManager* manager = nullptr;
        DeviceManager::Listener* other = nullptr;
    } remover;

    remover.manager = &manager;
    remover.other = &removed;
    manager.addListener (&remover);
    manager.addListener (&removed);
    manager.addDevice (std::make_unique<Device> ("A", "1"));
    EXPECT_TRUE (removed.events.isEmpty());
    manager.removeListener (&remover);
}

TEST (Device, TreeHoldsNameAndUid)
{
    Device device ("VEXA", "336592896");
    EXPECT_EQ (device.tree.getType(), IDs::Device);
    // A new device has exactly two properties, with the name first; its key is only added when one
    // is assigned.
    ASSERT_EQ (device.tree.getNumProperties(), 2);
    EXPECT_EQ (device.tree.getPropertyName (0), IDs::name);
    EXPECT_EQ (device.tree[IDs::uid].toString(), "336592896");
}
