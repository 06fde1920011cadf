/*
 * Tests meter servers: a UacMeterServer reads its getters only once its device tree sits under a
 * published Devices node, broadcasts on every ninth pollingTimerCallback counted from
 * construction, and sends MeterDataMessage frames carrying node uid and device key; direct
 * broadcastMeteringData calls send each time. A plain MeterServer numbers groups under one Meters
 * child. MeteredDevice wires a device, broadcaster and server with two counting getters.
 */
#include "Device/USB/Common/ArrayConverter.h"
#include "Device/USB/Common/UacMeterServer.h"
#include "controller/NetworkController.h"
#include "devices/Device.h"
#include "messages/MeterDataMessage.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"

#include <gtest/gtest.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Set on the device tree and checked back in each frame's deviceKey.
constexpr int meteredDeviceKey = 40;

// Two meters, L and R; key -1 lets the server number the group itself, while any other key is
// kept, as the numbering test shows.
shared::MeterGroupDescription group (const juce::String& name, int key = -1)
{
    return {name, 2, {shared::MeterDescription ("L"), shared::MeterDescription ("R")}, key};
}

/** A device with two meter groups whose getters count their calls. */
struct MeteredDevice
{
    // The key goes on the tree before the server exists, so every frame it sends can carry it.
    explicit MeteredDevice (corvane::network::NetworkController* controller)
    {
        device.tree.setProperty (IDs::key, meteredDeviceKey, nullptr);
        broadcaster.controller = controller;
        server = std::make_unique<UacMeterServer> (device, broadcaster);
        // Each getter bumps reads, so a test sees whether a poll read anything; the levels are
        // fixed so the frame contents can be checked.
        server->createMeterGroup (group ("Pre PPM"),
                                  [this]
                                  {
                                      ++reads;
                                      return ArrayConverter<unsigned short>::toVar ({1, 65535});
                                  });
        server->createMeterGroup (group ("Post PPM"),
                                  [this]
                                  {
                                      ++reads;
                                      return ArrayConverter<unsigned short>::toVar ({7, 8});
                                  });
    }

    // Calls the timer callback directly, so the cadence is counted exactly with no real timer.
    void poll (int calls)
    {
        for (int i = 0; i < calls; ++i)
            server->pollingTimerCallback();
    }

    shared::Device device{"VEXA", "17"};
    corvane::network::MessageBroadcaster broadcaster;
    std::unique_ptr<UacMeterServer> server;
    int reads = 0;
};
} // namespace

TEST (MeterServer, ReadsNothingBeforeItsDeviceIsPublishedThenSendsEveryNinthCall)
{
    ControllerPair pair;
    TestDevicePublisher publisher (pair.getServer());
    std::vector<shared::messages::MeterDataMessage<107>> frames;
    pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (
        [&frames] (const shared::messages::MeterDataMessage<107>& frame) { frames.push_back (frame); });
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());

    // Calls count from construction: the ninth would broadcast, but the device is not published.
    MeteredDevice metered (&pair.getServer());
    // Nine calls reach the first broadcast point, but with the device unpublished no getter runs.
    metered.poll (9);
    EXPECT_EQ (metered.reads, 0);
    EXPECT_FALSE (metered.server->isReady());

    // Appending under the publisher's Devices is enough: readiness is asserted at once, not pumped
    // for.
    publisher.getDevices().appendChild (metered.device.tree, nullptr);
    ASSERT_TRUE (metered.server->isReady());

    // Calls 10 to 17 read nothing; call 18, the next multiple of nine, reads both groups, so reads
    // becomes 2.
    metered.poll (8);
    EXPECT_EQ (metered.reads, 0);
    metered.poll (1);
    EXPECT_EQ (metered.reads, 2);
    ASSERT_TRUE (pumpUntil ([&frames] { return frames.size() == 1; }));

    const auto& frame = frames.front();
    EXPECT_EQ (frame.nodeUid, pair.getServerId());
    EXPECT_EQ (frame.deviceKey, meteredDeviceKey);
    ASSERT_EQ (frame.values.size(), 2u);
    // 65535, the largest unsigned short, arrives intact as an int.
    EXPECT_EQ (frame.values[0], juce::var (juce::Array<juce::var>{1, 65535}));
    EXPECT_EQ (frame.values[1], juce::var (juce::Array<juce::var>{7, 8}));

    metered.poll (8);
    EXPECT_EQ (metered.reads, 2);
    metered.poll (1);
    EXPECT_EQ (metered.reads, 4);
    ASSERT_TRUE (pumpUntil ([&frames] { return frames.size() == 2; }));

    // Taken out of the published tree, it keeps sending under the stored node uid and key.
    publisher.getDevices().removeChild (metered.device.tree, nullptr);
    // Calls 19 to 27: the 27th still broadcasts.
    metered.poll (9);
    ASSERT_TRUE (pumpUntil ([&frames] { return frames.size() == 3; }));
    EXPECT_EQ (frames.back().nodeUid, pair.getServerId());

    // The compact device's poller broadcasts on each of its ticks: every call sends.
    metered.server->broadcastMeteringData();
    metered.server->broadcastMeteringData();
    ASSERT_TRUE (pumpUntil ([&frames] { return frames.size() == 5; }));

    // The handler captures frames by reference, so it is cleared before frames goes out of scope.
    pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (nullptr);
}

TEST (MeterServer, APublishedTreeMakesItReadyAtOnceAndWithoutAClientTheGettersStillRun)
{
    // A controller that is never started: there is no client to receive frames.
    corvane::network::NetworkController idle (corvane::network::NetworkConfiguration ("_servus._test"),
                                              {7, corvane::network::NodeType::Server, "idle", false, 0});
    juce::ValueTree node (IDs::Node);
    node.setProperty (IDs::uid, 99, nullptr);
    juce::ValueTree devices (IDs::Devices);
    node.appendChild (devices, nullptr);

    // Published before its meter server exists, as the mock devices are.
    shared::Device device ("VEXA", "17");
    device.tree.setProperty (IDs::key, meteredDeviceKey, nullptr);
    // The tree is under a Devices node of a Node before the server is built.
    devices.appendChild (device.tree, nullptr);

    corvane::network::MessageBroadcaster broadcaster{&idle};
    UacMeterServer server (device, broadcaster);
    int reads = 0;
    server.createMeterGroup (group ("G"),
                             [&reads]
                             {
                                 ++reads;
                                 return juce::var();
                             });
    // Ready at construction, because the tree is already published.
    EXPECT_TRUE (server.isReady());

    for (int i = 0; i < 18; ++i)
        server.pollingTimerCallback();

    // 18 calls read on the 9th and 18th, so 2 reads even with nobody listening.
    EXPECT_EQ (reads, 2);
}

TEST (MeterServer, GroupsAreNumberedInOrderUnderOneMetersNode)
{
    shared::Device device ("VEXA", "1");
    juce::ValueTree existing (IDs::Meters);
    device.tree.appendChild (existing, nullptr);
    corvane::network::MessageBroadcaster broadcaster;
    // The plain MeterServer, which has no publishing step.
    MeterServer server (device, broadcaster);

    EXPECT_EQ (server.createMeterGroup (group ("A"), [] { return juce::var(); }), 0);
    EXPECT_EQ (server.createMeterGroup (group ("B"), [] { return juce::var(); }), 1);
    // An explicit key 7 is returned as given rather than the next number, 2.
    EXPECT_EQ (server.createMeterGroup (group ("Fixed", 7), [] { return juce::var(); }), 7);

    // The existing Meters child is reused, not joined by a second one.
    EXPECT_EQ (device.tree.getNumChildren(), 1);
    ASSERT_EQ (existing.getNumChildren(), 2);
    EXPECT_EQ (existing.getChild (0)[IDs::name].toString(), "A");
    // The second automatic group got key 1 and holds its two meters.
    EXPECT_EQ ((int) existing.getChild (1)[IDs::key], 1);
    EXPECT_EQ (existing.getChild (1).getNumChildren(), 2);
}

TEST (ArrayConverter, LevelsBecomeIntsInOrder)
{
    // Even empty input gives an array var, not a void one.
    EXPECT_EQ (ArrayConverter<unsigned short>::toVar ({}), juce::var (juce::Array<juce::var>()));
    EXPECT_TRUE (ArrayConverter<unsigned short>::toVar ({}).isArray());
    EXPECT_EQ ((int) ArrayConverter<unsigned short>::toVar ({3, 65535})[1], 65535);
}
