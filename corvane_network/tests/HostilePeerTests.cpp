// What peers that misbehave on purpose can and cannot do to a controller: end their own link
// from inside a handler, spoof announces by datagram, flood it with fresh node ids, open links
// and never announce, or leave a half-opened link behind a removed node.

#include "ManualRetryClock.h"
#include "NetworkTestHelpers.h"
#include "testing/MessagePump.h"
#include "testing/network/ControllerPair.h"
#include "testing/network/RawPeer.h"

#include <gtest/gtest.h>

using namespace corvane::network;
using corvane::network::test::countLinesWith;
using corvane::network::test::countThreads;
using corvane::network::test::ManualRetryClock;
using corvane::network::test::Probe;
using corvane::test::ControllerPair;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;

namespace
{
using CommandProbe = Probe<106>;

NetworkMessage wireOf (const BaseMessage& message)
{
    return corvane::network::test::received (corvane::network::test::encode (message));
}

AnnounceMessage datagramAnnounce (juce::int64 nodeId, int discoveryPort)
{
    AnnounceMessage announce;
    announce.nodeId = nodeId;
    announce.nodeType = NodeType::ControlClient;
    announce.name = "stranger";
    announce.discoveryPort = (std::uint32_t) discoveryPort;
    announce.isBroadcast = true;
    return announce;
}

/** Counts the datagrams waiting on a socket. */
int drainDatagrams (juce::DatagramSocket& socket)
{
    int count = 0;
    char buffer[65536];

    while (socket.waitUntilReady (true, 0) == 1 && socket.read (buffer, (int) sizeof (buffer), false) > 0)
        ++count;

    return count;
}
} // namespace

// A handler may end the very link its message came over (the service's "Quit", a link's own
// stop): nothing of the link is touched once it is gone.
TEST (HostilePeers, AHandlerMayEndItsOwnLink)
{
    struct Case
    {
        const char* name;
        std::function<void (NetworkController&, int connectionId)> action;
    };

    const Case cases[] = {
        {"stop the controller", [] (NetworkController& c, int) { c.stop(); }},
        {"terminate every link", [] (NetworkController& c, int) { c.terminateAllConnections(); }},
        {"remove its own link", [] (NetworkController& c, int id) { c.removeConnection (id); }},
        {"disconnect its own link", [] (NetworkController& c, int id) { c.disconnect (id); }},
    };

    for (const auto& c : cases)
    {
        ControllerPair pair;
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected()) << c.name;
        auto& server = pair.getServer();
        int handled = 0;
        server.getMessageHandlers().registerMessageHandler<CommandProbe> (
            [&] (const CommandProbe& message)
            {
                ++handled;
                c.action (server, message.connectionId);
            });

        CommandProbe command;
        command.text = "end it";
        pair.getClient().sendMessage (command, NetworkController::ToConnection,
                                      pair.serverNodeOnClient()->getConnectionId());
        ASSERT_TRUE (pumpUntil ([&] { return handled == 1; })) << c.name;
        EXPECT_TRUE (
            pumpUntil ([&] { return pair.clientEvents.contains ("lost " + juce::String (pair.getServerId())); }))
            << c.name;
        pumpFor (100);
    }
}

// A datagram announce cannot redirect a connected node, fresh ids by datagram make at most 64
// nodes (forgotten again after their lifetime), and answers to them are limited.
TEST (HostilePeers, DatagramAnnouncesCannotTakeOverOrFloodTheNodeTable)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    auto& server = pair.getServer();
    auto* clientNode = pair.clientNodeOnServer();
    const auto address = clientNode->getAddress();
    const auto discoveryPort = clientNode->getDiscoveryPort();

    juce::DatagramSocket stranger;
    ASSERT_TRUE (stranger.bindToPort (0, "127.0.0.1"));
    auto send = [&] (const AnnounceMessage& announce)
    {
        const auto message = wireOf (announce);
        stranger.write ("127.0.0.1", server.getDiscoveryPort(), message.data.data(), (int) message.size);
    };

    // The client's id with the stranger's port; then a fresh id, whose node marks when both
    // datagrams have been handled (they are handled in order).
    send (datagramAnnounce (pair.getClientId(), stranger.getBoundPort()));
    send (datagramAnnounce (4242, stranger.getBoundPort()));
    ASSERT_TRUE (pumpUntil ([&] { return server.getNodeManager().getNode (4242) != nullptr; }));
    EXPECT_EQ (pair.clientNodeOnServer(), clientNode);
    EXPECT_EQ (clientNode->getDiscoveryPort(), discoveryPort);
    EXPECT_EQ (clientNode->getAddress(), address);
    EXPECT_TRUE (clientNode->isConnected());

    // 3000 fresh ids, in bursts the datagram receiver can take.
    for (int i = 0; i < 3000; ++i)
    {
        send (datagramAnnounce (100000 + i, stranger.getBoundPort()));

        if (i % 100 == 99)
            pumpFor (5);
    }

    const auto limit = NodeStateManager::maxDatagramNodes + 1; // and the connected client
    ASSERT_TRUE (pumpUntil ([&] { return server.getNodeManager().getNumNodes() == limit; }));
    pumpFor (300);
    EXPECT_EQ (server.getNodeManager().getNumNodes(), limit);
    EXPECT_LE (drainDatagrams (stranger), NodeStateManager::maxDatagramNodes + 1);

    // Nodes known only from datagrams are forgotten once silent for their lifetime.
    server.getNodeManager().setDatagramNodeLifetime (100);
    ASSERT_TRUE (pumpUntil ([&] { return server.getNodeManager().getNumNodes() == 1; }));
    EXPECT_EQ (pair.clientNodeOnServer(), clientNode);

    // Discovery by datagram still works: a new id is known and answered.
    send (datagramAnnounce (5151, stranger.getBoundPort()));
    EXPECT_TRUE (pumpUntil ([&] { return server.getNodeManager().getNode (5151) != nullptr; }));
    EXPECT_TRUE (pumpUntil ([&] { return drainDatagrams (stranger) > 0; }));
}

// A second link that announces the id of a connected node (a second program that took the same
// id, or a peer pretending) changes nothing of it: its datagrams still go to the node itself. That
// link can never be accepted, so it is closed at once, with its own reason in the log (not
// at the announce deadline, which here lies beyond the test).
TEST (HostilePeers, AnotherLinkCannotTakeOverAConnectedNode)
{
    ControllerPair::Options options;
    options.announceTimeoutMs = 3600000;
    ControllerPair pair (options);
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    auto& server = pair.getServer();
    auto* clientNode = pair.clientNodeOnServer();
    const auto before = server.getNodeManager().getConnectedNodeDiscoveryAddresses();
    const auto connectionId = clientNode->getConnectionId();

    corvane::test::LogCapture log;
    juce::DatagramSocket stranger;
    ASSERT_TRUE (stranger.bindToPort (0, "127.0.0.1"));
    corvane::test::RawPeer peer (server.getTcpPort());
    ASSERT_TRUE (peer.isConnected());

    // The client's id with the stranger's datagram port.
    ASSERT_TRUE (peer.announce (pair.getClientId(), NodeType::ControlClient, stranger.getBoundPort()));
    ASSERT_TRUE (pumpUntil ([&] { return peer.isClosedByPeer(); }));
    EXPECT_TRUE (log.contains ("it announced node " + juce::String (pair.getClientId()) +
                               ", which is connected over connection " + juce::String (connectionId)))
        << log.all();
    EXPECT_FALSE (log.contains ("no announce")) << log.all();
    EXPECT_TRUE (pumpUntil ([&] { return server.getNumConnections() == 1; }));

    EXPECT_EQ (pair.clientNodeOnServer(), clientNode);
    EXPECT_TRUE (clientNode->isConnected());
    EXPECT_EQ (clientNode->getConnectionId(), connectionId);
    const auto after = server.getNodeManager().getConnectedNodeDiscoveryAddresses();
    ASSERT_EQ (after.size(), 1);
    EXPECT_EQ (after.getFirst().toString(), before.getFirst().toString());
}

// Two clients that take the same node id (two programs of one home folder on one machine): the
// service keeps the first and closes the second's link at once, saying why. Each such link got
// through the handshake but did not last, so the second client's attempts come ever further
// apart, 1, 2, 4 ... up to 30 s (the pauses as its timers schedule them); when the first client
// quits, the second's next attempt takes over.
TEST (HostilePeers, ASecondClientWithTheSameIdBacksOffAndTakesOverWhenTheFirstQuits)
{
    ControllerPair::Options options;
    options.announceTimeoutMs = 3600000;
    ControllerPair pair (options);
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    auto& server = pair.getServer();
    const auto serverId = pair.getServerId();

    auto clock = std::make_shared<ManualRetryClock>();
    NetworkConfiguration configuration (options.serviceType);
    configuration.applyLoopbackSettings();
    configuration.announceTimeoutMs = options.announceTimeoutMs;
    configuration.localNodeIdProvider = [id = pair.getClientId()] { return id; };
    configuration.retryClock = clock;
    NetworkController second (configuration, NodeState{0, NodeType::ControlClient, "Vexa Desktop App", false, 0});
    second.start ({});
    ASSERT_TRUE (pumpUntil ([&] { return second.getNodeManager().getNode (serverId) != nullptr; }));
    auto* serverNode = second.getNodeManager().getNode (serverId);
    const auto address = serverNode->getTcpAddress().toString();

    corvane::test::LogCapture log;
    const auto refusal = "it announced node " + juce::String (pair.getClientId()) + ", which is connected";
    const auto ended = "The link to node " + juce::String (serverId) + " ended";
    int refusals = 0;
    const auto refusedAgain = [&]
    {
        return countLinesWith (log, ended) > refusals && server.getNumConnections() == 1 &&
               second.getNumConnections() == 0 && !second.isOpeningLink (serverId);
    };
    const auto attempts = [&] { return countLinesWith (log, "Connecting to " + address + " again"); };

    serverNode->connect();
    ASSERT_TRUE (pumpUntil (refusedAgain)) << log.all();
    ++refusals;
    EXPECT_TRUE (log.contains (refusal)) << log.all();
    EXPECT_FALSE (log.contains ("no announce")) << log.all();

    std::vector<juce::int64> pauses;

    for (int i = 0; i < 7; ++i)
    {
        const auto attemptsBefore = attempts();
        const auto pause = clock->runUntil ([&] { return attempts() > attemptsBefore; });
        ASSERT_TRUE (pause.has_value()) << "another attempt is scheduled\n" << log.all();
        ASSERT_TRUE (pumpUntil (refusedAgain)) << log.all();
        ++refusals;
        pauses.push_back (*pause);
    }

    EXPECT_EQ (pauses, (std::vector<juce::int64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_FALSE (serverNode->isConnected());
    EXPECT_TRUE (pair.clientNodeOnServer()->isConnected());
    EXPECT_TRUE (pair.serverNodeOnClient()->isConnected());

    // The first client quits: the second's next attempt, within its pause, takes its place.
    pair.getClient().stop();
    ASSERT_TRUE (pumpUntil ([&] { return pair.clientNodeOnServer() == nullptr; }));
    const auto attemptsBefore = attempts();
    const auto pause = clock->runUntil ([&] { return attempts() > attemptsBefore; });
    ASSERT_TRUE (pause.has_value()) << log.all();
    EXPECT_LE (*pause, ConnectRetry::maxDelayMs);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            auto* onServer = pair.clientNodeOnServer();
            return serverNode->isConnected() && onServer != nullptr && onServer->isConnected();
        }))
        << log.all();
    EXPECT_EQ (server.getNumConnections(), 1);
    EXPECT_EQ (countLinesWith (log, ended), refusals);
}

// Links that never announce themselves are closed after the deadline, in both roles; in the
// ControlClient role no more than eight incoming links are open at once.
TEST (HostilePeers, SilentLinksAreClosed)
{
    corvane::network::test::startSharedTimerThread();
    const auto threadsBefore = countThreads();
    {
        ControllerPair::Options options;
        options.announceTimeoutMs = 500;
        ControllerPair pair (options);
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());
        auto& server = pair.getServer();
        auto& client = pair.getClient();

        std::vector<std::unique_ptr<corvane::test::RawPeer>> toServer, toClient;

        for (int i = 0; i < 200; ++i)
            toServer.push_back (std::make_unique<corvane::test::RawPeer> (server.getTcpPort()));

        for (int i = 0; i < 12; ++i)
            toClient.push_back (std::make_unique<corvane::test::RawPeer> (client.getTcpPort()));

        // The client keeps its link to the server and at most eight more.
        ASSERT_TRUE (pumpUntil (
            [&] {
                return std::count_if (toClient.begin(), toClient.end(), [] (auto& p) { return p->isClosedByPeer(); }) >=
                       4;
            }));
        EXPECT_LE (client.getNumConnections(), 1 + NetworkController::maxClientIncomingLinks);

        // Then every silent link goes; the pair's own link stays.
        EXPECT_TRUE (pumpUntil ([&] { return server.getNumConnections() == 1 && client.getNumConnections() == 1; }));

        for (auto* peers : {&toServer, &toClient})
            for (auto& p : *peers)
                EXPECT_TRUE (pumpUntil ([&] { return p->isClosedByPeer(); }));

        EXPECT_TRUE (pair.clientNodeOnServer()->isConnected());
    }
    EXPECT_TRUE (pumpUntil ([&] { return countThreads() <= threadsBefore; }))
        << countThreads() << " threads left, " << threadsBefore << " before";
}

// A node removed before its announce arrived takes the link opened to it along.
TEST (HostilePeers, RemovingANodeClosesTheLinkOpenedToIt)
{
    ControllerPair::Options options;
    options.autoConnect = false;
    ControllerPair pair (options);
    pair.start();
    auto& client = pair.getClient();

    // A listener that never answers: the connection completes in its backlog.
    juce::StreamingSocket silentServer;
    ASSERT_TRUE (silentServer.createListener (0, "127.0.0.1"));
    auto* node = client.getNodeManager().createAndAddNode ({"127.0.0.1", silentServer.getBoundPort()}, 999,
                                                           NodeType::Server, "silent");
    const auto before = client.getNumConnections();
    node->connect();
    ASSERT_TRUE (pumpUntil ([&] { return client.getNumConnections() == before + 1; }));

    client.getNodeManager().removeNode (999);
    EXPECT_TRUE (pumpUntil ([&] { return client.getNumConnections() == before; }));
}
