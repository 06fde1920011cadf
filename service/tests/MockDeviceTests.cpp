/*
 * Tests the mock device layer: MockDeviceManager keeps one mock at a time, picked by its exact
 * name with any other name giving "VEXA", and tells listeners of each removal before the next
 * addition. varToValueTree builds trees only from objects that have a type, and a published
 * flagship mock streams meter frames to a MeterClient. Recorder logs listener calls by device
 * name; FrameCounter gathers the frames of one node, device and group.
 */
#include "Device/Mock/MockDeviceManager.h"
#include "Device/Mock/VexaMockDevice.h"
#include "Network/NetworkDeviceServer.h"

#include "meters/MeterClient.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/network/ControllerPair.h"

#include <gtest/gtest.h>

using corvane::test::pumpUntil;

namespace
{
/** Records the names of devices added and removed. */
struct Recorder : shared::DeviceManager::Listener
{
    void deviceAdded (shared::Device* device) override
    {
        // The name is read from the device tree at call time.
        calls.add ("added " + device->tree[shared::IDs::name].toString());
    }
    void deviceRemoved (shared::Device* device) override
    {
        calls.add ("removed " + device->tree[shared::IDs::name].toString());
    }

    juce::StringArray calls;
};

struct FrameCounter : shared::MeterClient::Listener
{
    // Sets the node, device and group this listener's frames are meant for.
    FrameCounter (juce::int64 node, int device, int group)
    {
        nodeUid = node;
        deviceKey = device;
        groupIndex = group;
    }

    void meterGroupData (const juce::Array<juce::var>& values) override { frames.add (values); }

    juce::Array<juce::Array<juce::var>> frames;
};

int meterGroupCount (shared::DeviceManager& manager)
{
    // Counts the Meters children of the first device only.
    return manager.getDevices().front()->tree.getChildWithName (shared::IDs::Meters).getNumChildren();
}
} // namespace

TEST (MockDeviceManager, OneMockAtATimeChosenByItsExactName)
{
    corvane::test::ControllerPair pair;
    MockDeviceManager manager (pair.getServer(), nullptr);
    Recorder recorder;
    manager.addListener (&recorder);

    struct Case
    {
        const char* name;
        const char* device;
        int groups;
    };

    // "VEXA Mini" matches exactly and has 2 groups; the lower-case name does not match and, like
    // the empty name, gives VEXA with 4; "VEXA" itself also gives 4.
    for (const auto& [name, device, groups] : {Case{"VEXA Mini", "VEXA Mini", 2}, Case{"vexa mini", "VEXA", 4},
                                               Case{"", "VEXA", 4}, Case{"VEXA", "VEXA", 4}})
    {
        SCOPED_TRACE (name);
        manager.selectMockDevice (name);
        ASSERT_EQ (manager.getDevices().size(), 1u);
        EXPECT_EQ (manager.getDevices().front()->tree[shared::IDs::name].toString(), device);
        // Each selected mock carries a key, though the embedded trees have none of their own.
        EXPECT_TRUE (manager.getDevices().front()->tree.hasProperty (shared::IDs::key));
        EXPECT_EQ (meterGroupCount (manager), groups);
    }

    // Each mock goes before the next comes.
    EXPECT_EQ (recorder.calls.joinIntoString (","),
               "added VEXA Mini,removed VEXA Mini,added VEXA,removed VEXA,added VEXA,removed VEXA,added VEXA");
    manager.removeListener (&recorder);
}

TEST (MockDevice, TreesComeFromTypedObjectsOnly)
{
    // Children include a number, a text and an object without a type; only the typed State object
    // should become a child.
    const auto parsed = juce::JSON::parse (R"({"type": "Device", "properties": {"name": "X", "pid": 14},
        "children": [1, "text", {"properties": {}}, {"type": "State", "children": [{"type": "param"}]}]})");
    const auto tree = MockDevice::varToValueTree (parsed);

    EXPECT_EQ (tree.getType().toString(), "Device");
    EXPECT_EQ (tree[shared::IDs::name].toString(), "X");
    EXPECT_EQ ((int) tree[shared::IDs::pid], 14);
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getChild (0).getType().toString(), "param");
    // A var that is not an object gives an invalid tree.
    EXPECT_FALSE (MockDevice::varToValueTree (juce::var (3)).isValid());

    // The embedded trees parse, with a Device on top and no key of their own.
    VexaMockDevice flagship;
    EXPECT_EQ (flagship.tree.getType(), shared::IDs::Device);
    EXPECT_FALSE (flagship.tree.hasProperty (shared::IDs::key));
    EXPECT_TRUE (flagship.tree.getChildWithName (shared::IDs::State).isValid());
}

TEST (MockDevice, ThePublishedFlagshipMockSendsItsFourGroups)
{
    corvane::test::ControllerPair pair;
    NetworkDeviceServer server (pair.getServer());
    MockDeviceManager manager (pair.getServer(), nullptr);
    server.addDeviceManager (&manager);
    shared::MeterClient meters (pair.getClient());
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());

    manager.selectMockDevice ("VEXA");
    const int key = manager.getDevices().front()->tree[shared::IDs::key];
    // Listens to groups 1 and 3 of the flagship, post levels and outputs.
    FrameCounter post (pair.getServerId(), key, 1), outputs (pair.getServerId(), key, 3);
    meters.addListener (&post);
    meters.addListener (&outputs);

    // Two frames from each group show the frames keep coming, not just one.
    ASSERT_TRUE (pumpUntil ([&] { return post.frames.size() >= 2 && outputs.frames.size() >= 2; }));
    // The first post frame has 16 levels, starting 1000 and 938 and ending 70; the outputs frame
    // has 6.
    EXPECT_EQ (post.frames[0].size(), 16);
    EXPECT_EQ ((int) post.frames[0][0], 1000);
    EXPECT_EQ ((int) post.frames[0][1], 938);
    EXPECT_EQ ((int) post.frames[0][15], 70);
    EXPECT_EQ (outputs.frames[0].size(), 6);

    meters.removeListener (&post);
    meters.removeListener (&outputs);
}
