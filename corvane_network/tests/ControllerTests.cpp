// Two network controllers, a Server and a ControlClient, find each other, complete the announce
// handshake, exchange messages by every send scheme, refuse what outsiders send, and stop
// cleanly: over the zeroconf library's in-process backend, and through the loopback
// avahi-daemon.

#include "ManualRetryClock.h"
#include "NetworkTestHelpers.h"
#include "core/NetworkStream.h"
#include "nodes/GoodByeMessage.h"
#include "servus/Servus.h"
#include "servus/test/Servus.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/network/ControllerPair.h"
#include "transport/PeerFrame.h"

#include <gtest/gtest.h>

using namespace corvane::network;
using corvane::network::test::countLinesWith;
using corvane::network::test::countThreads;
using corvane::network::test::ManualRetryClock;
using corvane::network::test::Probe;
using corvane::test::ControllerPair;
using corvane::test::pumpFor;
using corvane::test::pumpPastDelay;
using corvane::test::pumpPosted;
using corvane::test::pumpUntil;

namespace
{
using TreeChangeProbe = Probe<105>;
using CommandProbe = Probe<106>;
using MeterProbe = Probe<107>;

/** What one handler received. */
struct Received
{
    std::vector<juce::String> texts;
    std::vector<int> transports;
    std::vector<std::uint32_t> versions;

    template <typename T> std::function<void (const T&)> recorder()
    {
        return [this] (const T& message)
        {
            texts.push_back (message.text);
            transports.push_back (message.transport);
            versions.push_back (message.version);
        };
    }
};

/** The message's bytes as a message of their own, ready to write on a socket. */
NetworkMessage wireOf (const BaseMessage& message)
{
    return corvane::network::test::received (corvane::network::test::encode (message));
}

template <typename T> T textProbe (const juce::String& text)
{
    T message;
    message.text = text;
    return message;
}

/** A datagram socket on loopback that collects what arrives. */
struct DatagramSink
{
    juce::DatagramSocket socket;
    DatagramSink() { socket.bindToPort (0, "127.0.0.1"); }
    int port() const { return socket.getBoundPort(); }

    /** Waits for one datagram (pumping the message loop meanwhile); empty when none came. */
    juce::MemoryBlock receive()
    {
        juce::MemoryBlock block;
        pumpUntil (
            [this, &block]
            {
                if (socket.waitUntilReady (true, 0) != 1)
                    return false;
                char buffer[65536];
                const auto n = socket.read (buffer, (int) sizeof (buffer), false);
                if (n > 0)
                    block.append (buffer, (size_t) n);
                return n > 0;
            });
        return block;
    }
};

/** Runs the whole life of a pair: handshake, every send scheme, clean stop. */
void exercisePair (ControllerPair& pair, DatagramSink& sink)
{
    auto& server = pair.getServer();
    auto& client = pair.getClient();

    std::vector<int> acceptedOnServer;
    server.registerNewConnectionAcceptedCallback ([&] (int id) { acceptedOnServer.push_back (id); });

    pair.start();
    EXPECT_TRUE (server.isStarted());
    EXPECT_GT (server.getTcpPort(), 0);
    EXPECT_GT (client.getDiscoveryPort(), 0);

    // A second start changes nothing.
    const auto tcpPort = server.getTcpPort();
    const auto discoveryPort = server.getDiscoveryPort();
    EXPECT_TRUE (server.start ({}));
    EXPECT_EQ (server.getTcpPort(), tcpPort);
    EXPECT_EQ (server.getDiscoveryPort(), discoveryPort);

    ASSERT_TRUE (pair.waitUntilConnected());

    const auto serverId = juce::String (pair.getServerId());
    const auto clientId = juce::String (pair.getClientId());

    // The handshake in the order of the node-state manager's table.
    EXPECT_EQ (pair.clientEvents.events, (std::vector<juce::String>{"added " + serverId, "connected " + serverId}));
    EXPECT_EQ (pair.serverEvents.events, (std::vector<juce::String>{"added " + clientId, "connected " + clientId}));
    auto* serverNode = pair.serverNodeOnClient();
    auto* clientNode = pair.clientNodeOnServer();
    // Discovery resolved the advertised host to loopback, with the listener's port.
    EXPECT_EQ (pair.clientEvents.addedAddresses,
               std::vector<juce::String>{"127.0.0.1:" + juce::String (server.getTcpPort())});
    EXPECT_EQ (serverNode->getAddress(), "127.0.0.1");
    EXPECT_EQ (serverNode->getTcpAddress().port, server.getTcpPort());
    EXPECT_EQ (serverNode->getDiscoveryPort(), server.getDiscoveryPort());
    EXPECT_EQ (clientNode->getDiscoveryPort(), client.getDiscoveryPort());
    EXPECT_EQ (server.getConnectionCount(), 1);
    EXPECT_EQ (client.getConnectionCount(), 1);
    EXPECT_TRUE (server.isAccepted (clientNode->getConnectionId()));
    EXPECT_TRUE (client.isAccepted (serverNode->getConnectionId()));
    EXPECT_EQ (acceptedOnServer, std::vector<int>{clientNode->getConnectionId()});

    Received onServer, onClientLink, onClientDatagrams;
    server.getMessageHandlers().registerMessageHandler<TreeChangeProbe> (onServer.recorder<TreeChangeProbe>());
    serverNode->getMessageMap().registerMessageHandler<TreeChangeProbe> (onClientLink.recorder<TreeChangeProbe>());
    client.getMessageHandlers().registerMessageHandler<MeterProbe> (onClientDatagrams.recorder<MeterProbe>());

    // Scheme 2: the client's one link; scheme 3: every accepted link of the server.
    auto up = textProbe<TreeChangeProbe> ("client to server");
    client.sendMessage (up, NetworkController::ToConnection, serverNode->getConnectionId());
    auto down = textProbe<TreeChangeProbe> ("server to all");
    server.sendMessage (down, NetworkController::ToAllConnections, -1);
    auto skipped = textProbe<TreeChangeProbe> ("skipped");
    server.sendMessage (skipped, NetworkController::ToAllConnections, clientNode->getConnectionId());

    // Scheme 4: datagrams to every connected node; scheme 1: a datagram to one address.
    auto meters = textProbe<MeterProbe> ("meters to nodes");
    server.sendMessage (meters, NetworkController::ToConnectedNodes, 0);
    auto direct = textProbe<MeterProbe> ("meters to address");
    direct.peerAddress = "127.0.0.1";
    server.sendMessage (direct, NetworkController::DatagramToAddress, client.getDiscoveryPort());

    ASSERT_TRUE (pumpUntil (
        [&] {
            return onServer.texts.size() == 1 && onClientLink.texts.size() == 1 && onClientDatagrams.texts.size() == 2;
        }));
    pumpFor (100);
    EXPECT_EQ (onServer.texts, std::vector<juce::String>{"client to server"});
    EXPECT_EQ (onServer.transports, std::vector<int>{1});
    EXPECT_EQ (onClientLink.texts, std::vector<juce::String>{"server to all"});
    EXPECT_EQ (onClientDatagrams.texts, (std::vector<juce::String>{"meters to nodes", "meters to address"}));
    EXPECT_EQ (onClientDatagrams.transports, (std::vector<int>{0, 0}));
    EXPECT_EQ (onServer.versions, std::vector<std::uint32_t>{1});
    EXPECT_EQ (meters.sequenceNumber, down.sequenceNumber + 2); // every send takes the next number

    // Scheme 0: the broadcast destination (127.0.0.1 and the sink's port in this configuration).
    auto broadcast = textProbe<MeterProbe> ("to the broadcast destination");
    client.sendMessage (broadcast, NetworkController::BroadcastDatagram, 0);
    const auto received = sink.receive();
    ASSERT_GT (received.getSize(), 0u);
    EXPECT_EQ ((std::uint8_t) received[0], MeterProbe().getType());

    // The client stops: its goodbye over the link removes it from the server.
    client.stop();
    EXPECT_EQ (pair.clientEvents.events.back(), "removed " + serverId);
    ASSERT_TRUE (pumpUntil ([&] { return pair.serverEvents.contains ("removed " + clientId); }));
    EXPECT_EQ (pair.serverEvents.events, (std::vector<juce::String>{"added " + clientId, "connected " + clientId,
                                                                    "lost " + clientId, "removed " + clientId}));
    EXPECT_EQ (server.getNodeManager().getNumNodes(), 0);
    pumpUntil ([&] { return server.getNumConnections() == 0; });
    EXPECT_EQ (server.getNumConnections(), 0);

    // The server stops: its goodbye goes once to the broadcast destination.
    server.stop();
    const auto goodbye = sink.receive();
    ASSERT_EQ (goodbye.getSize(), 30u);
    EXPECT_EQ ((std::uint8_t) goodbye[0], GoodByeMessage::messageType);
    EXPECT_FALSE (server.isStarted());

    // Sends after stop do nothing.
    auto late = textProbe<TreeChangeProbe> ("late");
    server.sendMessage (late, NetworkController::ToAllConnections, -1);
    EXPECT_EQ (late.version, 0u);
}
} // namespace

TEST (ControllerLoopback, PairHandshakesExchangesByEverySchemeAndStopsCleanly)
{
    corvane::network::test::startSharedTimerThread();
    const auto threadsBefore = countThreads();
    {
        DatagramSink sink;
        ControllerPair::Options options;
        options.udpPort = sink.port();
        ControllerPair pair (options);
        exercisePair (pair, sink);
    }
    pumpFor (50);
    EXPECT_TRUE (pumpUntil ([&] { return countThreads() <= threadsBefore; }))
        << countThreads() << " threads left, " << threadsBefore << " before";
}

TEST (ControllerLoopback, OutsidersCannotChangeStateOrRemoveNodes)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    auto& server = pair.getServer();
    auto* clientNode = pair.clientNodeOnServer();
    auto* serverNode = pair.serverNodeOnClient();

    Received changes, commands;
    server.getMessageHandlers().registerMessageHandler<TreeChangeProbe> (changes.recorder<TreeChangeProbe>());
    server.getMessageHandlers().registerMessageHandler<CommandProbe> (commands.recorder<CommandProbe>());

    // A stranger's datagrams: a tree change, a command, the client's goodbye, and an announce
    // that makes the server know a third node.
    juce::DatagramSocket stranger;
    ASSERT_TRUE (stranger.bindToPort (0, "127.0.0.1"));
    GoodByeMessage forgedGoodbye;
    forgedGoodbye.nodeId = (std::uint64_t) pair.getClientId();
    AnnounceMessage third;
    third.nodeId = 777;
    third.nodeType = NodeType::ControlClient;
    third.name = "third";
    third.discoveryPort = (std::uint32_t) stranger.getBoundPort();
    for (const auto& message :
         {wireOf (textProbe<TreeChangeProbe> ("datagram change")),
          wireOf (textProbe<CommandProbe> ("datagram command")), wireOf (forgedGoodbye), wireOf (third)})
        stranger.write ("127.0.0.1", server.getDiscoveryPort(), message.data.data(), (int) message.size);
    ASSERT_TRUE (pumpUntil ([&] { return server.getNodeManager().getNode (777) != nullptr; }));

    // A link that never announced itself sends a tree change.
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.connect ("127.0.0.1", server.getTcpPort(), 5000));
    const auto frame = PeerFrame::encode (wireOf (textProbe<TreeChangeProbe> ("unannounced change")));
    ASSERT_EQ (silent.write (frame.getData(), (int) frame.getSize()), (int) frame.getSize());

    // Over its own accepted link the client says goodbye for the third node, then sends a
    // change: only the change counts.
    GoodByeMessage wrongGoodbye;
    wrongGoodbye.nodeId = 777;
    pair.getClient().sendMessage (wrongGoodbye, NetworkController::ToConnection, serverNode->getConnectionId());
    auto legitimate = textProbe<TreeChangeProbe> ("linked change");
    pair.getClient().sendMessage (legitimate, NetworkController::ToConnection, serverNode->getConnectionId());

    ASSERT_TRUE (pumpUntil ([&] { return !changes.texts.empty(); }));
    pumpFor (300);
    EXPECT_EQ (changes.texts, std::vector<juce::String>{"linked change"});
    EXPECT_TRUE (commands.texts.empty());
    ASSERT_EQ (pair.clientNodeOnServer(), clientNode);
    EXPECT_TRUE (clientNode->isConnected());
    EXPECT_NE (server.getNodeManager().getNode (777), nullptr);
    EXPECT_FALSE (pair.serverEvents.contains ("removed " + juce::String (pair.getClientId())));

    // The unannounced link got the server's announce (sent to the one link, accepted or not)
    // but nothing that goes to every accepted link.
    auto toAll = textProbe<TreeChangeProbe> ("to accepted links");
    server.sendMessage (toAll, NetworkController::ToAllConnections, -1);
    pumpFor (300);
    std::vector<std::uint8_t> bytes (65536);
    const auto got =
        silent.waitUntilReady (true, 20000) == 1 ? silent.read (bytes.data(), (int) bytes.size(), false) : 0;
    ASSERT_GE (got, 17);
    const auto payloadLength = (int) juce::ByteOrder::bigEndianInt (bytes.data() + 8);
    EXPECT_EQ (got, 16 + payloadLength); // exactly one frame
    EXPECT_EQ (bytes[16], AnnounceMessage::messageType);
}

TEST (ControllerLoopback, ClientLearnsOfAStoppedServerFromItsLinkAndDiscovery)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    const auto serverId = juce::String (pair.getServerId());

    // The server's goodbye goes to the broadcast destination, where nobody listens: the client
    // sees the link end, then the withdrawn registration removes the node.
    pair.getServer().stop();
    ASSERT_TRUE (pumpUntil ([&] { return pair.clientEvents.contains ("removed " + serverId); }));
    EXPECT_EQ (pair.clientEvents.events, (std::vector<juce::String>{"added " + serverId, "connected " + serverId,
                                                                    "lost " + serverId, "removed " + serverId}));
    EXPECT_EQ (pair.getClient().getConnectionCount(), 0);
}

// A zeroconf daemon may fold a service's withdrawal and its next registration under the same
// name into the entry it had: the client's browse then reports neither, and only asking again
// where the service is finds it at its new port.
TEST (ControllerLoopback, AServerRestartedUnseenByTheBrowseIsFoundAtItsNewPort)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    const auto serverId = juce::String (pair.getServerId());

    servus::test::ScopedFoldedRenewals folded;
    pair.restartServer();
    ASSERT_TRUE (pumpUntil ([&] { return pair.clientEvents.contains ("address " + serverId); }));
    EXPECT_EQ (pair.clientEvents.events, (std::vector<juce::String>{"added " + serverId, "connected " + serverId,
                                                                    "lost " + serverId, "address " + serverId}));
    EXPECT_EQ (pair.serverNodeOnClient()->getTcpAddress().port, pair.getServer().getTcpPort());

    // What the client shell's automatic connection does for a service of this computer.
    pair.serverNodeOnClient()->connect();
    EXPECT_TRUE (pair.waitUntilConnected());
    EXPECT_FALSE (pair.getClient().isLookingForNode (pair.getServerId()));
}

// The service goes while the client's automatic connection tries it (an old registration
// withdrawn as the client starts) and registers again at another port, in a renewal the daemon
// folds: the attempt fails, and asking the discovery where the service is finds it there.
TEST (ControllerLoopback, AConnectThatFailsAsTheServerRestartsUnseenFindsItsNewPort)
{
    ControllerPair::Options options;
    options.autoConnect = false;
    ControllerPair pair (options);
    pair.start();
    ASSERT_TRUE (pumpUntil ([&] { return pair.serverNodeOnClient() != nullptr; }));
    const auto serverId = juce::String (pair.getServerId());

    servus::test::ScopedFoldedRenewals folded;
    pair.restartServer();
    pair.serverNodeOnClient()->connect();
    ASSERT_TRUE (pumpUntil ([&] { return pair.clientEvents.contains ("address " + serverId); }));
    EXPECT_EQ (pair.serverNodeOnClient()->getTcpAddress().port, pair.getServer().getTcpPort());

    // What the client shell's automatic connection does when a service of this computer moves.
    pair.serverNodeOnClient()->connect();
    EXPECT_TRUE (pair.waitUntilConnected());
    EXPECT_FALSE (pair.getClient().isLookingForNode (pair.getServerId()));
}

// A service that restarts as another node under its old name, in a renewal the daemon folds:
// asking again finds the new registration, so the old node goes and the new one comes.
TEST (ControllerLoopback, AServerRestartedUnseenAsAnotherNodeReplacesTheOldNode)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    const auto oldId = juce::String (pair.getServerId());
    const auto newId = pair.getServerId() ^ 0x5a5a;

    servus::test::ScopedFoldedRenewals folded;
    pair.restartServer (newId);
    ASSERT_TRUE (pair.waitUntilConnected());
    EXPECT_EQ (pair.clientEvents.events,
               (std::vector<juce::String>{"added " + oldId, "connected " + oldId, "lost " + oldId, "removed " + oldId,
                                          "added " + juce::String (newId), "connected " + juce::String (newId)}));
    EXPECT_EQ (pair.getClient().getNodeManager().getNumNodes(), 1);
    EXPECT_FALSE (pair.getClient().isLookingForNode (newId));
}

namespace
{
/** The server says goodbye to the client over their link, as a peer that leaves does. */
void sayGoodbyeOverTheLink (ControllerPair& pair)
{
    GoodByeMessage goodbye;
    goodbye.nodeId = (std::uint64_t) pair.getServerId();
    pair.getServer().sendMessage (goodbye, NetworkController::ToConnection,
                                  pair.clientNodeOnServer()->getConnectionId());
    ASSERT_TRUE (
        pumpUntil ([&] { return pair.clientEvents.contains ("removed " + juce::String (pair.getServerId())); }));
}

bool discovers (ControllerPair& pair, const juce::String& instanceName)
{
    const auto servers = pair.getClient().getDiscoveredServers();
    return std::any_of (servers.begin(), servers.end(),
                        [&instanceName] (const auto& server) { return server.instanceName == instanceName; });
}
} // namespace

// A service that says goodbye over the link and comes back is found again: under its old name
// in a renewal the daemon folds (as the same node or another), or under a second name it took
// while the old one still held the first.
TEST (ControllerLoopback, AServerThatSaidGoodbyeIsFoundWhenItComesBack)
{
    enum Return
    {
        sameNodeFolded,
        otherNodeFolded,
        secondNameSameNode
    };

    for (const auto way : {sameNodeFolded, otherNodeFolded, secondNameSameNode})
    {
        SCOPED_TRACE (way);
        ControllerPair pair;
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());
        const auto firstPort = pair.getServer().getTcpPort();
        const auto name = pair.serverNodeOnClient()->getName();
        int newPort = 0;
        std::optional<servus::test::ScopedFoldedRenewals> folded;

        if (way == secondNameSameNode)
        {
            auto& second = pair.startSecondServer();
            newPort = second.getTcpPort();
            ASSERT_TRUE (pumpUntil ([&] { return discovers (pair, name + " #2"); }));
            sayGoodbyeOverTheLink (pair);
            pair.getServer().stop(); // its registration goes: the second one carries the node
        }
        else
        {
            sayGoodbyeOverTheLink (pair);
            folded.emplace();
            pair.restartServer (way == otherNodeFolded ? std::optional<juce::int64> (pair.getServerId() ^ 0x5a5a)
                                                       : std::nullopt);
            newPort = pair.getServer().getTcpPort();
        }

        ASSERT_TRUE (pumpUntil (
            [&]
            {
                auto* node = pair.serverNodeOnClient();
                return node != nullptr && node->isConnected();
            },
            20000));
        EXPECT_EQ (pair.serverNodeOnClient()->getTcpAddress().port, newPort);
        EXPECT_NE (newPort, firstPort);
        EXPECT_EQ (pair.clientEvents.events.back(), "connected " + juce::String (pair.getServerId()));
    }
}

// A service that starts while the old one still holds its name registers under a second name;
// discovery moves the node there while the old link is still up. When that link ends, the
// client connects to where the node is now.
TEST (ControllerLoopback, ALinkThatEndsAfterTheNodeMovedConnectsToTheNewAddress)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    auto& second = pair.startSecondServer();
    const auto name = pair.serverNodeOnClient()->getName();
    ASSERT_TRUE (pumpUntil ([&] { return discovers (pair, name + " #2"); }));

    // What the discovery reports when the node moves to the second registration.
    pair.getClient().getNodeManager().updateNode (SocketAddress ("127.0.0.1", second.getTcpPort()), pair.getServerId());
    EXPECT_TRUE (pair.serverNodeOnClient()->isConnected());

    pair.getServer().disconnect (pair.clientNodeOnServer()->getConnectionId());
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            auto* onSecond = second.getNodeManager().getNode (pair.getClientId());
            return pair.serverNodeOnClient()->isConnected() && onSecond != nullptr && onSecond->isConnected();
        }));
    EXPECT_EQ (pair.serverNodeOnClient()->getTcpAddress().port, second.getTcpPort());
    EXPECT_EQ (pair.getClient().getNumConnections(), 1);
}

// The service ends the link while it keeps running (as it ends the link of a client that falls
// behind): its registration stays where it was, so discovery reports nothing new, and the client
// connects to it there again, saying so once.
TEST (ControllerLoopback, ALinkTheRunningServiceEndedIsConnectedAgainWhereItWas)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    const auto serverId = juce::String (pair.getServerId());
    const auto address = pair.serverNodeOnClient()->getTcpAddress();
    corvane::test::LogCapture log;

    pair.getServer().disconnect (pair.clientNodeOnServer()->getConnectionId());
    ASSERT_TRUE (pumpUntil ([&] { return pair.clientEvents.contains ("lost " + serverId); }));
    ASSERT_TRUE (pair.waitUntilConnected()) << log.all();
    EXPECT_EQ (pair.clientEvents.events, (std::vector<juce::String>{"added " + serverId, "connected " + serverId,
                                                                    "lost " + serverId, "connected " + serverId}));
    EXPECT_EQ (pair.serverNodeOnClient()->getTcpAddress().toString(), address.toString());
    EXPECT_FALSE (pair.getClient().isLookingForNode (pair.getServerId()));

    const auto lines = log.lines();
    const auto attempts = std::count_if (lines.begin(), lines.end(),
                                         [&] (const juce::String& line)
                                         { return line.contains ("Connecting to " + address.toString() + " again"); });
    EXPECT_EQ (attempts, 1) << log.all();
}

// Only a service of this computer is looked for again when its link ends: one elsewhere is
// never connected automatically, so asking the daemon about it would go on for nothing.
TEST (ControllerLoopback, OnlyANodeOnThisComputerIsLookedForAfterItsLinkEnds)
{
    for (const auto& [address, lookedFor] : {std::pair<const char*, bool>{"", true}, {"192.0.2.1", false}})
    {
        SCOPED_TRACE (address);
        ControllerPair pair;
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());
        const auto port = pair.getServer().getTcpPort();

        if (juce::String (address).isNotEmpty())
            pair.getClient().getNodeManager().updateNode (SocketAddress (address, port), pair.getServerId());

        pair.getServer().disconnect (pair.clientNodeOnServer()->getConnectionId());
        ASSERT_TRUE (
            pumpUntil ([&] { return pair.clientEvents.contains ("lost " + juce::String (pair.getServerId())); }));
        EXPECT_EQ (pair.getClient().isLookingForNode (pair.getServerId()), lookedFor);
        EXPECT_TRUE (pumpPosted());
        EXPECT_EQ (pair.getClient().getNumConnections(), 0);
    }
}

TEST (ControllerLoopback, AStoppedClientTakesNoNodeFromItsDiscovery)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    pair.getClient().stop();
    ASSERT_EQ (pair.getClient().getNodeManager().getNumNodes(), 0);

    // The discovery keeps browsing after the stop: a server found then, or the one it knew
    // withdrawing, reaches no node manager.
    servus::Servus late (servus::TEST_DRIVER);
    late.set ("type", "Server");
    late.set ("id", "4242");
    late.set ("crDate", juce::Time::getCurrentTime().toISO8601 (true).toStdString());
    ASSERT_EQ (late.announce ((unsigned short) pair.getServer().getTcpPort(), "XSV (late)").getCode(), 0);
    pumpFor (600);
    pair.getServer().stop();
    pumpFor (600);

    EXPECT_EQ (pair.getClient().getNodeManager().getNumNodes(), 0);
    EXPECT_FALSE (pair.clientEvents.contains ("added 4242"));
    EXPECT_EQ (pair.clientEvents.events.back(), "removed " + juce::String (pair.getServerId()));
}

TEST (ControllerLoopback, PendingApprovalHoldsTheClientUntilTheUserAccepts)
{
    std::vector<juce::String> asked;
    ControllerPair::Options options;
    options.approval = [&asked] (juce::StreamingSocket* socket)
    {
        asked.push_back (socket->getHostName());
        return InterprocessConnectionServer::PENDING;
    };
    ControllerPair pair (options);
    pair.start();

    ASSERT_TRUE (pumpUntil ([&] { return !asked.empty(); }));
    pumpFor (300);
    EXPECT_EQ (asked, std::vector<juce::String>{"127.0.0.1"});
    EXPECT_EQ (pair.clientNodeOnServer(), nullptr);
    ASSERT_NE (pair.serverNodeOnClient(), nullptr);
    EXPECT_FALSE (pair.serverNodeOnClient()->isConnected());

    pair.getServer().approveConnection ("127.0.0.1", true);
    EXPECT_TRUE (pair.waitUntilConnected());

    // A disconnect request for a link that does not exist only logs.
    const auto links = pair.getServer().getNumConnections();
    pair.getServer().disconnect (4711);
    EXPECT_EQ (pair.getServer().getNumConnections(), links);
}

TEST (ControllerLoopback, AClientTheServerRefusesConnectsAgainOnceThereIsRoom)
{
    // The first socket waits for a decision and the next ones from its host join it, filling
    // the server's places for the host; the client's link is then closed at once. Sockets asked
    // about later are accepted.
    constexpr auto places = InterprocessConnectionServer::maxPendingPerHost;
    int asked = 0;
    ControllerPair::Options options;
    options.autoConnect = false;
    options.approval = [&asked] (juce::StreamingSocket*)
    { return ++asked == 1 ? InterprocessConnectionServer::PENDING : InterprocessConnectionServer::ACCEPT; };
    ControllerPair pair (options);
    pair.start();
    ASSERT_TRUE (pumpUntil ([&] { return pair.serverNodeOnClient() != nullptr; }));

    std::vector<std::unique_ptr<juce::StreamingSocket>> waiting;

    for (int i = 0; i < places; ++i)
    {
        waiting.push_back (std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE (waiting.back()->connect ("127.0.0.1", pair.getServer().getTcpPort(), 5000));
    }

    // The listener takes sockets in the order they connected, so these are held before the
    // client's link arrives.
    ASSERT_TRUE (pumpUntil ([&] { return asked == 1; }));

    std::vector<int> lost;
    pair.getClient().connectionLostCallback = [&lost] (int id) { lost.push_back (id); };
    pair.serverNodeOnClient()->connect();
    ASSERT_TRUE (pumpUntil ([&] { return !lost.empty(); })) << "the server refuses the client's link";
    EXPECT_EQ (asked, 1);
    EXPECT_FALSE (pair.serverNodeOnClient()->isConnected());

    // Room again: the client comes back by itself, its first attempt refused for good.
    pair.getServer().approveConnection ("127.0.0.1", false);
    EXPECT_TRUE (pair.waitUntilConnected (30000));
    EXPECT_EQ (asked, 2);
    EXPECT_EQ (pair.getClient().getConnectionCount(), 1);
}

TEST (ConnectRetry, OnlyPeersOnThisMachineAreTriedAgain)
{
    // A peer elsewhere may ask its user about every attempt, so a denied one never comes back.
    for (const auto& [text, expected] : {std::pair<const char*, bool>{"127.0.0.1", true},
                                         {"127.8.9.10", true},
                                         {"0.0.0.0", false},
                                         {"192.0.2.1", false},
                                         {"203.0.113.77", false}})
        EXPECT_EQ (NetworkController::isOnThisMachine (juce::IPAddress (text)), expected) << text;

    for (const auto& own : juce::IPAddress::getAllAddresses (false))
        EXPECT_TRUE (NetworkController::isOnThisMachine (own)) << own.toString();
}

TEST (ConnectRetry, PausesGrowPerNodeAndAForgottenNodesAttemptNeverRuns)
{
    std::vector<juce::int64> attempts;
    ConnectRetry retry ([&attempts] (juce::int64 id) { attempts.push_back (id); });

    EXPECT_EQ (retry.schedule (7), ConnectRetry::firstDelayMs);
    EXPECT_EQ (retry.schedule (7), 0) << "one attempt at a time per node";
    ASSERT_TRUE (pumpUntil ([&] { return !attempts.empty(); }));
    EXPECT_FALSE (retry.isScheduled (7));

    // The next pause of node 7 is longer; forgetting the node drops its attempt and its pause.
    EXPECT_EQ (retry.schedule (7), 2 * ConnectRetry::firstDelayMs);
    EXPECT_EQ (retry.schedule (9), ConnectRetry::firstDelayMs);
    retry.forget (7);
    ASSERT_TRUE (pumpUntil ([&] { return attempts.size() >= 2; }));
    ASSERT_TRUE (pumpPastDelay (2 * ConnectRetry::firstDelayMs)); // past the forgotten attempt's time
    EXPECT_EQ (attempts, (std::vector<juce::int64>{7, 9}));
    EXPECT_EQ (retry.schedule (7), ConnectRetry::firstDelayMs);
}

// A link that ends after the handshake is no refusal: it is not opened again at once as a
// refused one is, but looked for through the discovery after a pause.
TEST (ControllerLoopback, ALinkThatEndsAfterTheHandshakeIsNotOpenedAgainAsARefusedOne)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());

    // The server drops the client's accepted link: the node stays known and unconnected.
    pair.getServer().disconnect (pair.clientNodeOnServer()->getConnectionId());
    ASSERT_TRUE (pumpUntil ([&] { return pair.clientEvents.contains ("lost " + juce::String (pair.getServerId())); }));

    // The loss is handled in one go, so no retry of a refusal scheduled now means none will come.
    EXPECT_FALSE (pair.getClient().isConnectingAgain (pair.getServerId()));
    EXPECT_TRUE (pair.getClient().isLookingForNode (pair.getServerId()));
    EXPECT_TRUE (pumpPosted());
    EXPECT_FALSE (pair.serverNodeOnClient()->isConnected());
    EXPECT_EQ (pair.getClient().getConnectionCount(), 0);
}

// The server ends the client's link soon after each handshake (as it ends the link of a client
// that falls behind): the client's attempts come ever further apart, as its timers schedule
// them, and only a link that lasted starts them from the first pause again.
TEST (ControllerLoopback, OnlyALinkThatLastedStartsThePausesAgain)
{
    auto clock = std::make_shared<ManualRetryClock>();
    ControllerPair::Options options;
    options.clientRetryClock = clock;
    ControllerPair pair (options);
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    corvane::test::LogCapture log;
    const auto again = "Connecting to " + pair.serverNodeOnClient()->getTcpAddress().toString() + " again";

    // Lets the link stay up that long, has the server end it, and returns the pause after which
    // the client connected again (-1 when it did not).
    const auto pauseAfterALinkThatLasted = [&] (juce::int64 lastedMs) -> juce::int64
    {
        clock->advance (lastedMs);
        const auto attempts = countLinesWith (log, again);
        pair.getServer().disconnect (pair.clientNodeOnServer()->getConnectionId());

        if (!pumpUntil ([&] { return pair.getClient().getNumConnections() == 0; }))
            return -1;

        const auto pause = clock->runUntil ([&] { return countLinesWith (log, again) > attempts; });
        return pause.has_value() && pair.waitUntilConnected() ? *pause : -1;
    };

    const std::vector<std::pair<juce::int64, juce::int64>> cases{
        {0, 1000}, {0, 2000}, {0, 4000}, {ConnectRetry::linkLastedMs - 1, 8000}, {ConnectRetry::linkLastedMs, 1000},
        {0, 2000}};

    for (const auto& [lastedMs, pause] : cases)
        EXPECT_EQ (pauseAfterALinkThatLasted (lastedMs), pause) << "after a link that lasted " << lastedMs << " ms\n"
                                                                << log.all();
}

// A node connected again while its first link still waits for the announce (the automatic
// connection and another caller, or a node reported twice) keeps that one link: with two, each
// side may accept a different one, and what the server sends over its accepted link is dropped
// by the client. A link that ended unannounced leaves the node free to connect again.
TEST (ControllerLoopback, ConnectingAgainBeforeTheAnnounceKeepsOneLink)
{
    std::vector<juce::String> asked;
    ControllerPair::Options options;
    options.autoConnect = false;
    options.approval = [&asked] (juce::StreamingSocket* socket)
    {
        asked.push_back (socket->getHostName());
        return asked.size() == 1 ? InterprocessConnectionServer::PENDING : InterprocessConnectionServer::ACCEPT;
    };
    ControllerPair pair (options);
    pair.start();
    auto& client = pair.getClient();
    ASSERT_TRUE (pumpUntil ([&] { return pair.serverNodeOnClient() != nullptr; }));
    auto* serverNode = pair.serverNodeOnClient();

    // The first link waits for the user's decision; connecting again, while it is being opened
    // and while it waits, opens nothing.
    serverNode->connect();
    serverNode->connect();
    ASSERT_TRUE (pumpUntil ([&] { return !asked.empty(); }));
    serverNode->connect();
    pumpFor (300);
    EXPECT_EQ (client.getNumConnections(), 1);
    EXPECT_EQ (asked.size(), 1u);

    // Refused: the link ends unannounced, and the next connect opens a new one.
    pair.getServer().approveConnection ("127.0.0.1", false);
    ASSERT_TRUE (pumpUntil ([&] { return client.getNumConnections() == 0; }));
    serverNode->connect();
    serverNode->connect();
    ASSERT_TRUE (pair.waitUntilConnected());

    // Both sides hold the same one link: the server's send to the link it accepted arrives.
    Received onClientLink;
    serverNode->getMessageMap().registerMessageHandler<TreeChangeProbe> (onClientLink.recorder<TreeChangeProbe>());
    auto whole = textProbe<TreeChangeProbe> ("to the accepted link");
    pair.getServer().sendMessage (whole, NetworkController::ToConnection, pair.clientNodeOnServer()->getConnectionId());
    ASSERT_TRUE (pumpUntil ([&] { return !onClientLink.texts.empty(); }));
    EXPECT_EQ (onClientLink.texts, std::vector<juce::String>{"to the accepted link"});
    EXPECT_EQ (pair.getServer().getNumConnections(), 1);
    EXPECT_EQ (client.getNumConnections(), 1);
}

TEST (ControllerZeroconf, PairFindsEachOtherThroughTheLoopbackDaemon)
{
    const auto reason = corvane::test::zeroconfUnavailableReason();
    if (reason.isNotEmpty())
        FAIL() << reason;

    corvane::network::test::startSharedTimerThread();
    const auto threadsBefore = countThreads();
    {
        DatagramSink sink;
        ControllerPair::Options options;
        options.serviceType = "_vexa_xsv._tcp";
        options.udpPort = sink.port();
        ControllerPair pair (options);
        exercisePair (pair, sink);
    }
    EXPECT_TRUE (pumpUntil ([&] { return countThreads() <= threadsBefore; }))
        << countThreads() << " threads left, " << threadsBefore << " before";
}
