// The announce and goodbye messages and the node-state manager's handshake, driven directly with
// decoded messages (no sockets): which nodes appear, in which order listeners hear about them,
// when links are accepted and when datagram announces are answered.

#include "NetworkTestHelpers.h"

#include "core/NetworkStream.h"
#include "nodes/NodeStateManager.h"

#include <gtest/gtest.h>

using namespace corvane::network;
using corvane::network::test::encode;

namespace
{
// Builds an announce as it looks after decoding, with the sender fields set directly. Transport 1
// with a connection id stands for arrival over a link, and transport 0 with -1 for a datagram.
// Ports 4000 and 5000 show up in the addresses that the tests check.
AnnounceMessage announce (juce::int64 id, NodeType type, const juce::String& name, int transport, int connectionId,
                          const juce::String& peer = "127.0.0.1")
{
    AnnounceMessage message;
    message.nodeId = id;
    message.nodeType = type;
    message.name = name;
    message.tcpPort = 4000;
    message.discoveryPort = 5000;
    message.peerAddress = peer;
    message.transport = transport;
    message.connectionId = connectionId;
    return message;
}

GoodByeMessage goodbye (juce::int64 id, int transport, int connectionId)
{
    GoodByeMessage message;
    message.nodeId = (std::uint64_t) id;
    message.transport = transport;
    message.connectionId = connectionId;
    message.peerAddress = "127.0.0.1";
    return message;
}

/** Writes every manager and node notification into one event log. */
struct EventLog : INodeStateManager::Listener, INode::Listener
{
    // One ordered list for both manager and node notifications, so tests can check how the two
    // interleave.
    std::vector<juce::String> events;
    // While true, nodeUpdated calls are dropped, so the log holds only updates that come after a
    // node has been added.
    bool attaching = false;

    void nodeAdded (INode* node) override
    {
        events.push_back ("added " + juce::String (node->getNodeId()));
        attaching = true;
        // Attaching the node listener inside nodeAdded means the node's connect, loss and
        // destruction are logged from its first moment.
        node->addListener (this);
        attaching = false;
    }
    void nodeRemoved (INode* node) override { events.push_back ("removed " + juce::String (node->getNodeId())); }
    void nodeAddressUpdated (INode* node) override { events.push_back ("address " + juce::String (node->getNodeId())); }
    void nodeConnected (INode* node) override { events.push_back ("connected " + juce::String (node->getNodeId())); }
    void nodeConnectionLost (INode* node) override { events.push_back ("lost " + juce::String (node->getNodeId())); }
    void nodeUpdated (const NodeState& state) override
    {
        // The suffix records whether the update says connected, which is how connection order
        // shows in the log.
        if (!attaching)
            events.push_back ("updated " + juce::String (state.nodeId) + (state.connected ? " connected" : ""));
    }
    void nodeDestroyed() override { events.push_back ("destroyed"); }
};

/** A manager over a local server node, with the controller's functions recorded. */
struct NodeStateManagerFixture : ::testing::Test
{
    // The local node is id 1 of type Server; an announce with that same id and type is treated as
    // this node's own.
    NodeState local{1, NodeType::Server, "XSV (test)", false, 0};
    MessageClientMap map;
    EventLog log; // outlives the manager: its nodes still call it when they are destroyed
    NodeStateManager manager{local};
    std::vector<int> accepted, disconnected;
    bool acceptsLinks = true; ///< the controller's answer; false as for a link this side closed
    std::vector<juce::String> replies;

    void SetUp() override
    {
        // Callbacks in order: whether a link id is accepted, one the tests ignore, and closing a
        // link.
        manager.init (
            map,
            [this] (int id)
            {
                accepted.push_back (id);
                return acceptsLinks;
            },
            [] (const SocketAddress&, juce::int64) {},
            [this] (int id)
            {
                // The controller closes the link and reports it lost, as it does for real.
                disconnected.push_back (id);
                // Like the controller, closing reports the link lost at once, so a goodbye yields
                // "lost" and "updated" before "removed".
                manager.connectionLost (id);
            });
        // Datagram answers are recorded as "address:port".
        manager.setAnnounceHandler ([this] (const juce::String& address, int port)
                                    { replies.push_back (address + ":" + juce::String (port)); });
        manager.addListener (&log);
    }

    // The manager is destroyed after this, but the log outlives it, so nodeDestroyed can still
    // reach the log.
    void TearDown() override { manager.removeListener (&log); }
};

TEST (NodeHandshakeMessages, AnnounceAndGoodbyeWireForm)
{
    AnnounceMessage message;
    message.version = 1;
    message.discoveryPort = 0x1234;
    message.tcpPort = 0xABCD;
    message.nodeType = NodeType::Server;
    message.nodeId = 0x0102030405060708;
    message.name = "ab";
    message.isBroadcast = true;

    // Multi-byte fields are big-endian: port 0x1234 appears as 0, 0, 0x12, 0x34. The text count 3
    // for "ab" includes a terminating zero byte.
    const std::vector<std::uint8_t> expected{
        0x64, 0, 0,    0,    1,   0x64, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header
        0,    0, 0x12, 0x34, 0,   0,    0xAB, 0xCD, 0, 0, 0, 0, 0, 0, 0, 0,                   // ports, reserved
        0,    0, 0,    1,    1,   2,    3,    4,    5, 6, 7, 8,                               // type, id
        0,    0, 0,    3,    'a', 'b',  0,    1                                               // name, broadcast
    };
    EXPECT_EQ (encode (message), expected);

    GoodByeMessage bye;
    bye.nodeId = 0x1122334455667788;
    const auto byeBytes = encode (bye);
    // The goodbye is 30 bytes: type byte 101 first, and the 8 id bytes, big-endian, from offset 22
    // to the end.
    ASSERT_EQ (byeBytes.size(), 30u);
    EXPECT_EQ (byeBytes[0], 101);
    EXPECT_EQ (std::vector<std::uint8_t> (byeBytes.begin() + 22, byeBytes.end()),
               (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));

    // A decoded copy keeps the fields and the sender information.
    NetworkMessage received (expected.data(), expected.size());
    received.peerAddress = "10.0.0.9";
    received.transport = 1;
    received.connectionId = 44;
    auto stream = NetworkStream::forReading (received);
    AnnounceMessage decoded;
    decoded.deserialise (stream);
    // Copying must keep the sender fields, which the announcement below is built from.
    const AnnounceMessage copy (decoded);
    const auto announcement = copy.toAnnouncement();
    EXPECT_EQ (announcement.nodeId, 0x0102030405060708);
    EXPECT_EQ (announcement.name, "ab");
    // The TCP address joins the sender address with tcpPort 0xABCD, which is 43981 in decimal.
    EXPECT_EQ (announcement.tcpAddress.toString(), "10.0.0.9:43981");
    EXPECT_EQ (announcement.discoveryPort, 0x1234);
    // overTcp follows from transport 1 set on the received buffer.
    EXPECT_TRUE (announcement.overTcp);
    EXPECT_EQ (announcement.connectionId, 44);
    EXPECT_TRUE (copy.isBroadcast);
}

TEST_F (NodeStateManagerFixture, OwnAnnounceIsIgnoredButSameIdWithOtherTypeIsNot)
{
    // The announce with id 1 and type Server is this node's own, so it adds no node and gets no
    // reply.
    manager.handleAnnounceMessage (announce (1, NodeType::Server, "me", 0, -1));
    EXPECT_EQ (manager.getNumNodes(), 0);
    EXPECT_TRUE (replies.empty());

    // The same id with another type is a different node.
    manager.handleAnnounceMessage (announce (1, NodeType::ControlClient, "client", 0, -1));
    EXPECT_EQ (manager.getNumNodes(), 1);
}

TEST_F (NodeStateManagerFixture, FirstAnnounceOverTcpCreatesConnectsAndAcceptsOnce)
{
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "client", 1, 42));

    // Order over a link: the node is added, then updated as connected, then reported connected.
    // Link 42 is accepted once, and no datagram reply is sent.
    EXPECT_EQ (log.events, (std::vector<juce::String>{"added 7", "updated 7 connected", "connected 7"}));
    EXPECT_EQ (accepted, std::vector<int>{42});
    EXPECT_TRUE (replies.empty());
    ASSERT_NE (manager.getNode (7), nullptr);
    EXPECT_EQ (manager.getNode (7)->getConnectionId(), 42);
    EXPECT_EQ (manager.getNode (7)->getTcpAddress().toString(), "127.0.0.1:4000");
    EXPECT_EQ (manager.getNodeId (42), 7);
    EXPECT_EQ (manager.getConnectedNodeDiscoveryAddresses().getFirst().toString(), "127.0.0.1:5000");

    // The same announce again, and one over a second link while connected: no new acceptance.
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "client", 1, 42));
    // A second link for a node that is already connected does not take over: the node keeps link
    // 42.
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "client", 1, 43));
    EXPECT_EQ (accepted, std::vector<int>{42});
    EXPECT_EQ (manager.getNode (7)->getConnectionId(), 42);
}

// Two programs with one id (two clients on one computer), or a peer that announces a known id:
// an announce over a link that is not the node's accepted one changes nothing of the node, so
// its datagrams keep going to it, and that link is closed at once. Once its own link is gone, a
// new announce connects it again.
TEST_F (NodeStateManagerFixture, AnnounceOverAnotherLinkChangesNothingOfAConnectedNode)
{
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "client", 1, 42));
    log.events.clear();

    // The second link comes from another address with other ports, so any change to the node would
    // show.
    auto other = announce (7, NodeType::ControlClient, "other", 1, 43, "127.0.0.3");
    other.tcpPort = 4100;
    other.discoveryPort = 5100;
    manager.handleAnnounceMessage (other);

    auto* node = manager.getNode (7);
    ASSERT_NE (node, nullptr);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (accepted, std::vector<int>{42});
    // The second link is closed through the disconnect callback, while the node keeps its name,
    // address and discovery port.
    EXPECT_EQ (disconnected, std::vector<int>{43});
    EXPECT_EQ (node->getConnectionId(), 42);
    EXPECT_EQ (node->getName(), "client");
    EXPECT_EQ (node->getTcpAddress().toString(), "127.0.0.1:4000");
    EXPECT_EQ (manager.getConnectedNodeDiscoveryAddresses().getFirst().toString(), "127.0.0.1:5000");

    // Its own link may still tell it something new.
    auto moved = announce (7, NodeType::ControlClient, "client", 1, 42);
    moved.discoveryPort = 5001;
    // Announces on the node's own link still update it; here only the discovery port changes.
    manager.handleAnnounceMessage (moved);
    EXPECT_EQ (manager.getConnectedNodeDiscoveryAddresses().getFirst().toString(), "127.0.0.1:5001");

    manager.connectionLost (42);
    // With link 42 gone, link 43 is accepted and the node takes that sender's address and ports.
    manager.handleAnnounceMessage (other);
    EXPECT_EQ (accepted, (std::vector<int>{42, 43}));
    EXPECT_EQ (manager.getConnectedNodeDiscoveryAddresses().getFirst().toString(), "127.0.0.3:5100");
}

// A link the controller will not accept (this side closed it while its announce still waited
// for the message thread) connects nothing: neither a node known already nor a new peer. The
// node's next link connects it.
TEST_F (NodeStateManagerFixture, AnAnnounceOverALinkThatIsNotAcceptedConnectsNothing)
{
    // The node is known but not connected before any announce arrives.
    manager.createAndAddNode (SocketAddress ("127.0.0.1", 4000), 7, NodeType::ControlClient, "known");
    log.events.clear();
    acceptsLinks = false;

    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "known", 1, 42));
    manager.handleAnnounceMessage (announce (8, NodeType::ControlClient, "new", 1, 43));

    // The controller is still asked about both links, but after its refusal node 7 stays
    // unconnected and node 8 is never created.
    EXPECT_EQ (accepted, (std::vector<int>{42, 43}));
    EXPECT_TRUE (log.events.empty());
    EXPECT_FALSE (manager.getNode (7)->isConnected());
    EXPECT_EQ (manager.getNode (8), nullptr);

    acceptsLinks = true;
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "known", 1, 44));
    EXPECT_TRUE (manager.getNode (7)->isConnected());
    EXPECT_EQ (manager.getNode (7)->getConnectionId(), 44);
    // No "added" event appears, because node 7 already existed.
    EXPECT_EQ (log.events, (std::vector<juce::String>{"updated 7 connected", "connected 7"}));
}

TEST_F (NodeStateManagerFixture, DatagramAnnouncesAreAnsweredWhenNewOrBroadcast)
{
    // A new node heard by datagram is answered at the sender's address on its discoveryPort
    // (5000). It stays unconnected and no link is accepted.
    manager.handleAnnounceMessage (announce (8, NodeType::ControlClient, "client", 0, -1, "127.0.0.2"));
    EXPECT_EQ (replies, std::vector<juce::String>{"127.0.0.2:5000"});
    EXPECT_FALSE (manager.getNode (8)->isConnected());
    EXPECT_TRUE (accepted.empty());

    // The same datagram from a known node gets no answer.
    manager.handleAnnounceMessage (announce (8, NodeType::ControlClient, "client", 0, -1, "127.0.0.2"));
    EXPECT_EQ (replies.size(), 1u);

    // A broadcast is answered too, but at most once a second per node id.
    auto broadcast = announce (8, NodeType::ControlClient, "client", 0, -1, "127.0.0.2");
    broadcast.isBroadcast = true;
    // The answer given just before still counts for the one-second interval, so this broadcast is
    // not answered.
    manager.handleAnnounceMessage (broadcast);
    EXPECT_EQ (replies.size(), 1u);
    // Real time passes here; the interval is measured by the clock, not by a count of messages.
    juce::Thread::sleep ((int) NodeStateManager::announceReplyIntervalMs + 50);
    // After the interval the first broadcast is answered and the second falls into a new interval,
    // so one reply is added.
    manager.handleAnnounceMessage (broadcast);
    manager.handleAnnounceMessage (broadcast);
    EXPECT_EQ (replies.size(), 2u);

    // No sender address: ignored.
    manager.handleAnnounceMessage (announce (9, NodeType::ControlClient, "x", 0, -1, ""));
    EXPECT_EQ (manager.getNode (9), nullptr);
}

TEST_F (NodeStateManagerFixture, LostLinkKeepsNodeAndANewAnnounceReconnectsIt)
{
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "client", 1, 42));
    log.events.clear();

    // The node is kept. "lost" comes before an update without "connected", and only connected
    // nodes give discovery addresses.
    manager.connectionLost (42);
    EXPECT_EQ (log.events, (std::vector<juce::String>{"lost 7", "updated 7"}));
    ASSERT_NE (manager.getNode (7), nullptr);
    EXPECT_FALSE (manager.getNode (7)->isConnected());
    EXPECT_TRUE (manager.getConnectedNodeDiscoveryAddresses().isEmpty());

    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "client", 1, 50));
    // A new link, 50, is accepted for the same node.
    EXPECT_EQ (accepted, (std::vector<int>{42, 50}));
    EXPECT_TRUE (manager.getNode (7)->isConnected());
}

TEST_F (NodeStateManagerFixture, GoodbyeOverOwnLinkRemovesNodeAfterItsLinkIsLost)
{
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "client", 1, 42));
    log.events.clear();

    // A goodbye on the node's own link closes that link. Its loss is logged, then the node is
    // removed and destroyed.
    manager.handleGoodByeMessage (goodbye (7, 1, 42));
    EXPECT_EQ (disconnected, std::vector<int>{42});
    EXPECT_EQ (log.events, (std::vector<juce::String>{"lost 7", "updated 7", "removed 7", "destroyed"}));
    EXPECT_EQ (manager.getNode (7), nullptr);

    // The node is unknown now, so nothing more is closed.
    manager.handleGoodByeMessage (goodbye (7, 1, 42)); // unknown now: nothing
    EXPECT_EQ (disconnected.size(), 1u);
}

TEST_F (NodeStateManagerFixture, GoodbyeByDatagramOrForAnotherNodeChangesNothing)
{
    manager.handleAnnounceMessage (announce (7, NodeType::ControlClient, "a", 1, 42));
    manager.handleAnnounceMessage (announce (8, NodeType::ControlClient, "b", 1, 43));
    log.events.clear();

    // In turn: a datagram, node 8's link for node 7, node 7's link for node 8, and a link no node
    // has. None matches the node's own link.
    const std::vector<GoodByeMessage> forged{goodbye (7, 0, -1), goodbye (7, 1, 43), goodbye (8, 1, 42),
                                             goodbye (7, 1, 99)};
    for (const auto& message : forged)
        manager.handleGoodByeMessage (message);

    EXPECT_TRUE (log.events.empty());
    EXPECT_TRUE (disconnected.empty());
    EXPECT_EQ (manager.getNumNodes(), 2);
}

TEST_F (NodeStateManagerFixture, LookupsAddressUpdatesAndReset)
{
    manager.createAndAddNode (SocketAddress ("127.0.0.1", 100), 30, NodeType::Server, "s30");
    manager.createAndAddNode (SocketAddress ("127.0.0.1", 101), 20, NodeType::Server, "s20");
    // A duplicate id keeps the first node and its name, but nodeAdded is reported again, as the
    // events below show.
    manager.createAndAddNode (SocketAddress ("127.0.0.1", 102), 20, NodeType::Server, "again"); // kept, re-reported
    EXPECT_EQ (manager.getNumNodes(), 2);
    EXPECT_EQ (manager.getNode (20)->getName(), "s20");
    // Of the two servers, it returns id 20 here, although 30 was added first.
    EXPECT_EQ (manager.getNodeOfType (NodeType::Server)->getNodeId(), 20);
    EXPECT_EQ (manager.getNodeOfType (NodeType::ControlClient), nullptr);
    // A connection id that belongs to no node gives -1.
    EXPECT_EQ (manager.getNodeId (-5), -1);

    // Only a known id changes: it gets the new port and an "address" event, while id 99 causes no
    // event.
    manager.updateNode (SocketAddress ("127.0.0.1", 200), 30);
    manager.updateNode (SocketAddress ("127.0.0.1", 200), 99); // unknown: nothing
    EXPECT_EQ (manager.getNode (30)->getTcpAddress().port, 200);

    // reset removes every node, each reported removed and then destroyed (20 before 30), without
    // calling the disconnect callback.
    manager.reset();
    EXPECT_EQ (manager.getNumNodes(), 0);
    EXPECT_EQ (log.events, (std::vector<juce::String>{"added 30", "added 20", "added 20", "address 30", "removed 20",
                                                      "destroyed", "removed 30", "destroyed"}));
    EXPECT_TRUE (disconnected.empty());
}

TEST_F (NodeStateManagerFixture, NodeMapsCarryTheHandshakeHandlers)
{
    auto* node = manager.createAndAddNode (SocketAddress ("127.0.0.1", 100), 30, NodeType::Server, "s30");
    // A node's own map and the map given to init both carry handlers for announce and goodbye.
    EXPECT_TRUE (node->getMessageMap().hasHandler (AnnounceMessage::messageType));
    EXPECT_TRUE (node->getMessageMap().hasHandler (GoodByeMessage::messageType));
    EXPECT_TRUE (map.hasHandler (AnnounceMessage::messageType));
    EXPECT_TRUE (map.hasHandler (GoodByeMessage::messageType));
}
} // namespace
