/*
 * Runs simulated flagships on a simulated USB bus through the real UsbDeviceManager, whose added
 * and removed devices the fixture mirrors into a TestDevicePublisher on the server side of a
 * loopback ControllerPair. Once the wanted number of devices is published, the client connects and
 * receives the whole tree as message 104. Meter frames arrive as 107, and client changes go back
 * as 105 through a ThrottledValueTreeSynchroniser. The tests check the published layout, meters,
 * front-panel changes and client writes, and record the size of the whole tree.
 */
#include "ServiceTestHelpers.h"

#include "Device/USB/Common/UsbDeviceManager.h"
#include "commands/CommandManager.h"
#include "controller/NetworkController.h"
#include "core/INode.h"
#include "devices/Device.h"
#include "messages/MeterDataMessage.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"
#include "sync/ThrottledValueTreeSynchroniser.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "testing/vendor/SimulatedUsbBus.h"
#include "usb/UsbDevices.h"

#include <UsbDeviceManager.h>

#include <gtest/gtest.h>

#include <iostream>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
using Scheme = corvane::network::NetworkController::MessageSendScheme;

// Lists each child by its name property, falling back to its type, so parameter children and
// type-named groups can be compared in one array.
juce::StringArray childNames (const juce::ValueTree& tree)
{
    juce::StringArray names;

    for (const auto& child : tree)
        names.add (child.hasProperty (IDs::name) ? child[IDs::name].toString() : child.getType().toString());

    return names;
}

/** Receives the whole tree (104) that the server sends over the client's link to it: link
    messages from a known node arrive at that node's own handlers. */
struct WholeTreeReceiver : corvane::network::INodeStateManager::Listener
{
    // Registers on each new node's own message map and keeps every whole tree received, in arrival
    // order.
    void nodeAdded (corvane::network::INode* node) override
    {
        node->getMessageMap().registerMessageHandler<shared::messages::ValueTreeMessage<104>> (
            [this] (const shared::messages::ValueTreeMessage<104>& message) { trees.push_back (message.data); });
    }

    std::vector<juce::MemoryBlock> trees;
};

/** Flagships on a simulated bus, opened by the real device manager and published to a loopback
    client through the test publisher. */
class VexPublishedTest : public TemporaryHomeTest, private shared::DeviceManager::Listener
{
protected:
    // Handlers are registered before `pair.start()` in `publishAndConnect`, so the first whole
    // tree and the meter frames cannot be missed.
    VexPublishedTest()
    {
        pair.getClient().getNodeManager().addListener (&receiver);
        pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (
            [this] (const shared::messages::MeterDataMessage<107>& frame) { meterFrames.push_back (frame); });
    }

    // The manager is reset before the listener and handlers go away. Clearing the handlers with
    // nullptr drops the lambdas that capture this fixture.
    ~VexPublishedTest() override
    {
        manager.reset();
        pair.getClient().getNodeManager().removeListener (&receiver);

        if (auto* server = pair.serverNodeOnClient())
            server->getMessageMap().registerMessageHandler<shared::messages::ValueTreeMessage<104>> (nullptr);
        pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (nullptr);
    }

    // Gives each flagship its own location id so that two can share the bus.
    SimulatedUacDevice* plug (uint32_t location)
    {
        auto description = SimulatedUacProfiles::flagship();
        description.locationId = location;
        return SimulatedUacDevice::plugInto (usbDevices, description);
    }

    /** Starts the manager, waits until `count` devices are published, then connects the client
        and waits for its whole tree. */
    void publishAndConnect (size_t count)
    {
        // The client connects only after `count` devices are published, so the whole tree sent on
        // connection already holds all of them.
        manager =
            std::make_unique<UsbDeviceManager> (pair.getServer(), &commands, simulatedDeviceOptions (usbDevices, bus));
        manager->addListener (this);
        manager->init();

        ASSERT_TRUE (pumpUntil ([this, count] { return publisher.getDevices().getNumChildren() == (int) count; }));
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());
        ASSERT_TRUE (pumpUntil ([this] { return !wholeTrees.empty(); })) << log.all();
    }

    // The server-side State tree of the published device at `index`; changes the device reports
    // show up here.
    juce::ValueTree publishedState (int index = 0) const
    {
        return publisher.getDevices().getChild (index).getChildWithName (IDs::State);
    }

    // Mirrors the manager's device list into the publisher's Devices tree, which is what gets sent
    // to the client.
    void deviceAdded (shared::Device* device) override { publisher.getDevices().appendChild (device->tree, nullptr); }
    void deviceRemoved (shared::Device* device) override { publisher.getDevices().removeChild (device->tree, nullptr); }

    LogCapture log;
    ControllerPair pair;
    TestDevicePublisher publisher{pair.getServer()};
    shared::CommandManager commands{pair.getServer().getMessageHandlers()};
    UacLib::UsbDevices usbDevices{nullptr};
    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::unique_ptr<UsbDeviceManager> manager;
    WholeTreeReceiver receiver;
    // A reference into `receiver`, which is declared above it and so is constructed first.
    std::vector<juce::MemoryBlock>& wholeTrees = receiver.trees;
    std::vector<shared::messages::MeterDataMessage<107>> meterFrames;
};

// Checks the published layout, command list, meters, a front-panel change and a client write on
// one flagship.
TEST_F (VexPublishedTest, AFlagshipIsPublishedWholeMeteredAndKeptInStepBothWays)
{
    auto* simulated = plug (0x01100000);
    publishAndConnect (1);

    const auto received = juce::ValueTree::readFromData (wholeTrees[0].getData(), wholeTrees[0].getSize());
    const auto device = received.getChildWithName (IDs::Devices).getChild (0);
    EXPECT_EQ (device[IDs::name].toString(), "VEXA");
    EXPECT_EQ (childNames (device), juce::StringArray ({"CMDs", "Meters", "VMs", "Presets", "State"}));

    juce::StringArray commandIds;

    // Each entry is a command's id and name, listed in published order.
    for (const auto& command : device.getChildWithName (IDs::CMDs))
        commandIds.add (command[IDs::value].toString() + " " + command[IDs::name].toString());

    EXPECT_EQ (commandIds,
               juce::StringArray ({"13 LaunchDfu", "10 Reboot Device", "0 Save To File", "1 Load File", "2 New Profile",
                                   "3 New SoundID Profile", "4 Save Profile", "6 Delete Profile", "7 Duplicate Profile",
                                   "12 Export Profile", "5 Save To A New Profile"}));

    const auto state = device.getChildWithName (IDs::State);
    EXPECT_EQ (childNames (state), juce::StringArray ({"System", "Inputs", "RoomCorrection", "Routers", "Outputs",
                                                       "Mixer", "Renderers", "ApplicationSync", "Profiles"}));
    const auto roomCorrection = state.getChildWithName (IDs::RoomCorrection);
    EXPECT_TRUE (roomCorrection.getChild (roomCorrection.getNumChildren() - 1).hasType (IDs::MasterInput));
    EXPECT_EQ (childNames (state.getChildWithName (IDs::Routers)),
               juce::StringArray ({"DSP Router", "Output Router", "AES Router"}));

    const auto meters = device.getChildWithName (IDs::Meters);
    ASSERT_EQ (meters.getNumChildren(), 4);
    // For each meter group: name, channel count, name of the fourth channel and name of the last
    // one; each group's key is its position.
    const std::tuple<const char*, int, const char*, const char*> groups[] = {
        {"Pre PPM", 16, "LFE", "RTR"},
        {"Post PPM", 16, "SUB", "RTR"},
        {"Mixer Inputs", 24, "DAW 4", "OPT 16"},
        {"Mixer Outputs", 6, "CUE A R", "CUE B R"}};

    for (int i = 0; i < 4; ++i)
    {
        const auto group = meters.getChild (i);
        const auto& [name, count, fourth, last] = groups[i];
        EXPECT_EQ (group[IDs::name].toString(), name);
        EXPECT_EQ ((int) group[IDs::key], i);
        ASSERT_EQ (group.getNumChildren(), count);
        EXPECT_EQ (group.getChild (3)[IDs::name].toString(), fourth);
        EXPECT_EQ (group.getChild (count - 1)[IDs::name].toString(), last);
    }

    // Meters: four groups of levels read from the device's memory.
    simulated->setMemory (14, 0, {0x34, 0x12});
    ASSERT_TRUE (
        pumpUntil ([this] { return !meterFrames.empty() && (int) meterFrames.back().values[0][0] == 0x1234; }));
    ASSERT_EQ (meterFrames.back().values.size(), 4u);
    EXPECT_EQ (meterFrames.back().values[2].size(), 24);
    EXPECT_EQ (meterFrames.back().values[3].size(), 6);

    // A front-panel change reaches the tree through the poller without a write-back.
    simulated->clearJournal();
    auto polarity =
        publishedState().getChildWithName (IDs::Inputs).getChild (3).getChildWithProperty (IDs::name, "plrty");
    // Unit 58, selector 12, channel 3 is the polarity of input 3; the match has only the get flag
    // set to false, so it counts every write.
    simulated->simulateFrontPanelChange (58, 12, 3, {1, 0, 0, 0});
    ASSERT_TRUE (pumpUntil ([&polarity] { return (int) polarity[IDs::value] == 1; }));
    SimulatedUacRequestMatch writes;
    writes.isGet = false;
    EXPECT_EQ (simulated->countRequests (writes), 0u);

    // A client's change (105) becomes the device's request.
    auto mirror = received;
    shared::ThrottledValueTreeSynchroniser clientSide (
        mirror,
        [this] (const void* data, size_t size)
        {
            shared::messages::ValueTreeMessage<105> message;
            message.data = juce::MemoryBlock (data, size);

            if (auto* server = pair.serverNodeOnClient())
                pair.getClient().sendMessage (message, Scheme::ToConnection, server->getConnectionId());
        },
        shared::ThrottledValueTreeSynchroniser::allChanges);

    auto masterVolume = mirror.getChildWithName (IDs::Devices)
                            .getChild (0)
                            .getChildWithName (IDs::State)
                            .getChildWithName (IDs::Outputs)
                            .getChild (0)
                            .getChildWithProperty (IDs::name, "Vol");
    // The device stores -20.0 scaled by 256: -20 × 256 = -5120 on unit 15, selector 2, channel 0.
    masterVolume.setProperty (IDs::value, -20.0, nullptr);
    ASSERT_TRUE (pumpUntil ([simulated] { return simulated->getCurInt (15, 2, 0) == -5120; }));

    // Prints the size of the whole tree and records it as a test property.
    std::cout << "whole tree (104) of one flagship: " << wholeTrees[0].getSize() << " bytes" << std::endl;
    RecordProperty ("wholeTreeBytes", (int) wholeTrees[0].getSize());
}

// Two flagships at different locations are published with distinct keys and equivalent State
// trees, since both come from the same description.
TEST_F (VexPublishedTest, TwoFlagshipsArePublishedSideBySide)
{
    plug (0x01100000);
    plug (0x01200000);
    publishAndConnect (2);

    const auto received = juce::ValueTree::readFromData (wholeTrees[0].getData(), wholeTrees[0].getSize());
    const auto devices = received.getChildWithName (IDs::Devices);
    ASSERT_EQ (devices.getNumChildren(), 2);
    EXPECT_NE (devices.getChild (0)[IDs::key], devices.getChild (1)[IDs::key]);
    EXPECT_TRUE (devices.getChild (0)
                     .getChildWithName (IDs::State)
                     .isEquivalentTo (devices.getChild (1).getChildWithName (IDs::State)));

    std::cout << "whole tree (104) of two flagships: " << wholeTrees[0].getSize() << " bytes" << std::endl;
    RecordProperty ("wholeTreeBytes", (int) wholeTrees[0].getSize());
}
} // namespace
