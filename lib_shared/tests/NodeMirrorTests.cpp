#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "messages/MeterDataMessage.h"
#include "messages/ValueTreeMessage.h"
#include "meters/MeterClient.h"
#include "model/IDs.h"
#include "sync/NodeValueTreeSynchroniser.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

using namespace shared;

namespace
{
/** A peer node without a link: its state is set by the test, which plays the node manager. */
class FakeNode : public corvane::network::INode
{
public:
    explicit FakeNode (juce::int64 id) { state.nodeId = id; }

    void addListener (Listener* l) override
    {
        listeners.addIfNotAlreadyThere (l);
        l->nodeUpdated (state);
    }

    void removeListener (Listener* l) override { listeners.removeAllInstancesOf (l); }
    void connect() override {}
    void disconnect() override {}
    corvane::network::MessageClientMap& getMessageMap() override { return map; }
    int getConnectionId() const override { return 42; }
    juce::String getName() const override { return "XSV (test)"; }
    juce::String getAddress() const override { return "127.0.0.1"; }
    int getDiscoveryPort() const override { return 0; }
    juce::int64 getNodeId() const override { return state.nodeId; }

    void setConnected (bool connected)
    {
        state.connected = connected;

        for (auto* l : listeners)
            l->nodeUpdated (state);
    }

    /** Delivers a message through the node's map as its link would. */
    template <typename Message> void receive (const Message& message)
    {
        corvane::network::NetworkMessage buffer (1 << 16);
        auto out = corvane::network::NetworkStream::forWriting (buffer);
        message.serialise (out);
        buffer.size = (std::uint32_t) out.getWrittenSize();
        auto in = corvane::network::NetworkStream::forReading (buffer);
        map.handleMessage (in);
    }

    corvane::network::MessageClientMap map;
    corvane::network::NodeState state;
    juce::Array<Listener*> listeners;
};

messages::ValueTreeMessage<104> wholeTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    messages::ValueTreeMessage<104> message;
    message.data = out.getMemoryBlock();
    return message;
}

juce::ValueTree publishedTree (juce::int64 uid, const juce::String& deviceName)
{
    juce::ValueTree node (IDs::Node);
    node.setProperty (IDs::uid, uid, nullptr);
    juce::ValueTree devices (IDs::Devices);
    devices.appendChild (juce::ValueTree (IDs::Device).setProperty (IDs::name, deviceName, nullptr), nullptr);
    node.appendChild (devices, nullptr);
    return node;
}

/** A link that keeps the type byte of every message sent to it (sends come from the
    synchroniser's timer thread). */
class RecordingLink : public corvane::network::Connection
{
public:
    RecordingLink()
        : Connection ({}, {})
    {
    }

    bool sendMessage (const corvane::network::NetworkMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        types.push_back (message.data[0]);
        return true;
    }

    void close() override {}
    juce::String getHostName() const override { return "127.0.0.1"; }

    std::vector<int> getTypes() const
    {
        const juce::ScopedLock sl (lock);
        return types;
    }

private:
    juce::CriticalSection lock;
    std::vector<int> types;
};

struct MeterGroupRecorder : MeterClient::Listener
{
    MeterGroupRecorder (juce::int64 node, MeterClient& client)
        : meters (client)
    {
        nodeUid = node;
    }

    void meterGroupData (const juce::Array<juce::var>&) override
    {
        ++frames;

        if (toRemove != nullptr)
            meters.removeListener (toRemove);
    }

    MeterClient& meters;
    MeterClient::Listener* toRemove = nullptr;
    int frames = 0;
};

struct NodeMirrorTest : ::testing::Test
{
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {9, corvane::network::NodeType::ControlClient, "client", false, 0}};
};

TEST_F (NodeMirrorTest, WholeTreesReplaceTheMirrorInPlace)
{
    FakeNode node (5);
    juce::ValueTree mirror (IDs::Node);
    auto holder = mirror; // a window's reference

    {
        NodeValueTreeSynchroniser synchroniser (&node, controller, mirror);
        EXPECT_FALSE (synchroniser.isReady());

        node.receive (wholeTree (publishedTree (5, "first")));
        node.receive (wholeTree (publishedTree (5, "second")));
        EXPECT_TRUE (synchroniser.isReady());
        EXPECT_TRUE (holder.isEquivalentTo (publishedTree (5, "second")));

        messages::ValueTreeMessage<104> garbage;
        garbage.data = juce::MemoryBlock ("\x44\x65\x76\x00\x7f", 5);
        node.receive (garbage);
        EXPECT_EQ (holder.getNumChildren(), 0);
        EXPECT_EQ (holder.getNumProperties(), 0);
        EXPECT_TRUE (synchroniser.isReady());

        synchroniser.connectionLost();
        EXPECT_FALSE (synchroniser.isReady());
        EXPECT_TRUE (node.map.hasHandler (104));
        EXPECT_TRUE (node.map.hasHandler (105));
    }

    // Gone with the synchroniser: its handlers would point at freed memory.
    EXPECT_FALSE (node.map.hasHandler (104));
    EXPECT_FALSE (node.map.hasHandler (105));
}

TEST_F (NodeMirrorTest, ClientFollowsNodesAndTakesItsHandlersAlong)
{
    FakeNode node (5);
    auto client = std::make_unique<NetworkDeviceClient> (controller, nullptr, nullptr);

    client->nodeAdded (&node);
    client->nodeAdded (&node);
    auto* record = client->getRecord (5);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (client->getConnectedNodes().getNumChildren(), 0);

    // The link comes up and the whole tree arrives.
    node.setConnected (true);
    client->nodeConnected (&node);
    client->nodeConnected (&node);
    EXPECT_EQ (client->getConnectedNodes().getNumChildren(), 1);
    node.receive (wholeTree (publishedTree (5, "VEXA")));
    EXPECT_EQ (client->getConnectedNodes().getChild (0), record->getMirror());
    EXPECT_TRUE (record->isReady());

    // The legacy Devices messages fill the registry.
    messages::ValueTreeMessage<102> devices;
    juce::MemoryOutputStream out;
    publishedTree (5, "legacy").getChild (0).writeToStream (out);
    devices.data = out.getMemoryBlock();
    node.receive (devices);

    // The link goes: the mirror empties, leaves the connected nodes, and is no longer ready.
    client->nodeConnectionLost (&node);
    node.setConnected (false);
    EXPECT_EQ (client->getConnectedNodes().getNumChildren(), 0);
    EXPECT_EQ (record->getMirror().getNumChildren(), 0);
    EXPECT_FALSE (record->isReady());

    // And comes back: the mirror rejoins and the next whole tree rebuilds it.
    node.setConnected (true);
    client->nodeConnected (&node);
    node.receive (wholeTree (publishedTree (5, "again")));
    EXPECT_EQ (client->getConnectedNodes().getChild (0).getChild (0).getChild (0)[IDs::name].toString(), "again");

    for (int type : {102, 103, 104, 105, 108, 109, 110, 111, 112})
        EXPECT_TRUE (node.map.hasHandler ((unsigned char) type)) << type;

    client.reset();

    for (int type : {102, 103, 104, 105, 108, 109, 110, 111, 112})
        EXPECT_FALSE (node.map.hasHandler ((unsigned char) type)) << type;
}

TEST_F (NodeMirrorTest, RemovedNodeDropsItsRecord)
{
    FakeNode node (6);
    NetworkDeviceClient client (controller, nullptr, nullptr);
    client.nodeAdded (&node);
    client.nodeRemoved (&node);
    EXPECT_EQ (client.getRecord (6), nullptr);
    EXPECT_FALSE (node.map.hasHandler (104));
    EXPECT_FALSE (node.map.hasHandler (109));
}

TEST_F (NodeMirrorTest, MeterClientTakesItsHandlersAlong)
{
    FakeNode kept (1), removed (2);

    {
        MeterClient meters (controller);
        meters.nodeAdded (&kept);
        meters.nodeAdded (&removed);
        meters.nodeRemoved (&removed);
        EXPECT_TRUE (controller.getMessageHandlers().hasHandler (107));
        EXPECT_TRUE (kept.map.hasHandler (107));
    }

    EXPECT_FALSE (controller.getMessageHandlers().hasHandler (107));
    EXPECT_FALSE (kept.map.hasHandler (107));

    // A frame arriving afterwards finds no handler.
    messages::MeterDataMessage<107> frame;
    kept.receive (frame);
}

// Edits made before the first whole tree are not sent, installing a whole tree sends nothing
// back (not even its root properties), and later edits go to the service.
TEST_F (NodeMirrorTest, EditsWaitForTheFirstWholeTreeAndItsInstallationIsNotEchoed)
{
    controller.start ({});
    auto* link = static_cast<RecordingLink*> (controller.addConnection (std::make_unique<RecordingLink>()));
    FakeNode node (5); // its link is the first one, 42
    ASSERT_EQ (link->getId(), node.getConnectionId());
    juce::ValueTree mirror (IDs::Node);

    {
        NodeValueTreeSynchroniser synchroniser (&node, controller, mirror);
        mirror.setProperty (IDs::version, "too early", nullptr);
        // Every edit made so far is handed on within this call, as the timer's tick would, and a
        // tick under way ends within it: a tick held up until the tree is in would send the early
        // edit then.
        synchroniser.sendPendingChanges();
        EXPECT_TRUE (link->getTypes().empty());

        node.receive (wholeTree (publishedTree (5, "VEXA")));
        synchroniser.sendPendingChanges();
        EXPECT_TRUE (link->getTypes().empty()) << "the installed tree was sent back";

        mirror.getChild (0).getChild (0).setProperty (IDs::name, "edited", nullptr);
        EXPECT_TRUE (corvane::test::pumpUntil ([&] { return !link->getTypes().empty(); }));
        EXPECT_EQ (link->getTypes(), std::vector<int>{105});
    }

    controller.stop();
}

// A meter listener removed by another during a frame hears nothing of that frame.
TEST_F (NodeMirrorTest, AMeterListenerRemovedDuringAFrameIsNotCalled)
{
    FakeNode node (3);
    MeterClient meters (controller);
    meters.nodeAdded (&node);
    MeterGroupRecorder first (3, meters), second (3, meters);
    first.toRemove = &second;
    meters.addListener (&first);
    meters.addListener (&second);

    messages::MeterDataMessage<107> frame;
    frame.nodeUid = 3;
    frame.values = {juce::var (juce::Array<juce::var> ({-6}))};
    node.receive (frame);
    EXPECT_EQ (first.frames, 1);
    EXPECT_EQ (second.frames, 0);
    meters.removeListener (&first);
}
} // namespace
