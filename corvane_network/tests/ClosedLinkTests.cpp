// What a link brings after this side closed it changes nothing, on a client and on a service:
// the link hands on nothing it had read that still waits for the message thread, so an announce
// and a message behind it connect no node and reach no handler; the controller accepts no link
// it is closing or no longer holds, whatever hands it that link's announce; and the node's next
// link is accepted and stays.
// And a link opened for a node speaks only for it: one whose peer announces another node is
// closed, and the node is looked for again.

#include "LoopbackPeers.h"
#include "ManualRetryClock.h"
#include "NetworkTestHelpers.h"
#include "PlayedDaemon.h"
#include "controller/NetworkController.h"
#include "testing/MessagePump.h"
#include "testing/network/NodeEventRecorder.h"
#include "testing/network/RawPeer.h"
#include "transport/JuceInterprocessConnection.h"
#include "transport/PeerFrame.h"

#include <gtest/gtest.h>

using namespace corvane::network;
using corvane::test::pumpPosted;
using corvane::test::pumpUntil;
using corvane::test::waitWithoutPumping;

namespace
{
using LinkProbe = corvane::network::test::Probe<105>;
using LinkCommand = corvane::network::test::Probe<106>;

/** The whole frame of a message, as a peer writes it on a link. */
juce::MemoryBlock frameOf (const BaseMessage& message)
{
    return PeerFrame::encode (
        NetworkController::serialise ([&message] (NetworkStream& stream) { message.serialise (stream); }, 65000));
}

/** What the frames count for while they wait, read, for the message thread (their blocks
    without the block header, each with the link's overhead per block): only all of them
    together reach it. */
size_t awaitingCostOf (std::initializer_list<const juce::MemoryBlock*> frames)
{
    size_t cost = 0;

    for (const auto* frame : frames)
        cost += frame->getSize() - PeerFrame::blockHeaderSize + JuceInterprocessConnection::queuedBlockOverhead;

    return cost;
}

/** Waits, without running the message loop, until the link has read what costs `cost` and
    handed it to the message thread, where it now waits, as a link's reads do while the thread is
    busy. */
bool waitUntilQueued (ConnectionManager& links, int linkId, size_t cost)
{
    auto* link = dynamic_cast<JuceInterprocessConnection*> (links.getConnection (linkId));
    return link != nullptr && waitWithoutPumping ([&] { return link->getBytesAwaitingDelivery() >= cost; });
}

/** What a link hands its dispatcher for a frame it read: the message, with the link's id and
    the peer's address. */
NetworkMessage readOverLink (int linkId, const juce::MemoryBlock& frame)
{
    const auto headers = PeerFrame::blockHeaderSize + PeerFrame::innerHeaderSize;
    NetworkMessage message (static_cast<const char*> (frame.getData()) + headers, frame.getSize() - headers);
    message.connectionId = linkId;
    message.transport = 1;
    message.peerAddress = "127.0.0.1";
    return message;
}

bool writeFrames (juce::StreamingSocket& link, std::initializer_list<const juce::MemoryBlock*> frames)
{
    juce::MemoryBlock bytes;

    for (const auto* frame : frames)
        bytes.append (frame->getData(), frame->getSize());

    return link.write (bytes.getData(), (int) bytes.getSize()) == (int) bytes.getSize();
}

/** A client controller whose zeroconf daemon the test plays, and a bare listening socket on
    loopback that plays the service registered at its port: each link the client opens there
    gets the frames the test writes. The client connects the service's node as soon as it is
    added, as the client shell's automatic local connection does. Every probe the client handles
    is recorded with the link it came over, whichever map it reached. */
struct PlayedService
{
    static constexpr const char* instance = "XSV (played)";
    static constexpr juce::int64 serviceId = 0x5e77;

    PlayedService()
    {
        fake.reset();
        listener.createListener (0, "127.0.0.1");

        NetworkConfiguration configuration (corvane::network::test::serviceType);
        configuration.applyLoopbackSettings();
        configuration.discoveryDnsSd = &corvane::network::test::fakeDnsSd();
        configuration.localNodeIdProvider = [] { return (juce::int64) 0xc11e; };
        client = std::make_unique<NetworkController> (
            configuration, NodeState{0, NodeType::ControlClient, "Vexa Desktop App", false, 0});

        events.onlyNodeId = serviceId;
        events.onNodeAdded = [this] (INode* node)
        {
            recordProbes (node->getMessageMap());
            node->connect();
        };
        client->getNodeManager().addListener (&events);
        recordProbes (client->getMessageHandlers());
        client->start ({});
    }

    ~PlayedService()
    {
        client->stop();
        client->getNodeManager().removeListener (&events);
    }

    /** The browse reports the service at the listener's port under its id; waits until the
        client holds its node. */
    bool registerService()
    {
        return corvane::network::test::announce (fake, instance, "127.0.0.1.", listener.getBoundPort(),
                                                 corvane::network::test::serverRecords (std::to_string (serviceId)),
                                                 [this] { return serviceNode() != nullptr; });
    }

    /** Whether the browse has reported the service withdrawn; the discovery's update that
        reports it to the client has been posted by then. */
    bool isWithdrawnByBrowse() const
    {
        for (const auto& details : client->getDiscoveredServers())
            if (details.nodeId == serviceId && details.removedByBrowse)
                return true;

        return false;
    }

    /** Takes the next link the client opens, once the client has sent its announce over it (its
        connection callback has run); null when none came. */
    std::unique_ptr<juce::StreamingSocket> acceptLink()
    {
        std::unique_ptr<juce::StreamingSocket> link;
        pumpUntil (
            [&]
            {
                if (link == nullptr && listener.waitUntilReady (true, 0) == 1)
                    link.reset (listener.waitForNextConnection());

                return link != nullptr && link->waitUntilReady (true, 0) == 1;
            });
        return link;
    }

    Node* serviceNode() const { return client->getNodeManager().getNode (serviceId); }

    /** The client's newest link. */
    int newestLinkId() const { return client->getConnectionIds().getLast(); }

    FakeDnsSd& fake = FakeDnsSd::instance();
    juce::StreamingSocket listener;
    // Before the client: its maps' handlers write here, and its node manager calls the recorder.
    std::vector<int> probeLinks;
    corvane::test::NodeEventRecorder events;
    std::unique_ptr<NetworkController> client;

private:
    void recordProbes (MessageClientMap& map)
    {
        map.registerMessageHandler<LinkProbe> ([this] (const LinkProbe& probe)
                                               { probeLinks.push_back (probe.connectionId); });
    }
};
} // namespace

// A link closed from this side hands its dispatcher nothing more, not even the messages it read
// before the close that still wait for the message thread (a busy thread) when it is closed.
TEST (LinksClosedByThisSide, ALinkHandsOnNothingItHadReadWhenItWasClosed)
{
    corvane::network::test::LoopbackEndpoint endpoint;
    ASSERT_TRUE (endpoint.listen());
    const auto peer = corvane::network::test::rawClient (endpoint.port());
    ASSERT_TRUE (pumpUntil ([&] { return endpoint.made.size() == 1; }));
    const auto linkId = endpoint.made.getFirst();
    auto* link = dynamic_cast<JuceInterprocessConnection*> (endpoint.manager.getConnection (linkId));
    ASSERT_NE (link, nullptr);

    const auto announce = corvane::test::RawPeer::announceFrame (0xc11e, NodeType::ControlClient, "Vexa Desktop App");
    LinkCommand command;
    command.text = "save a profile";
    const auto commandFrame = frameOf (command);
    ASSERT_TRUE (writeFrames (*peer, {&announce, &commandFrame}));
    ASSERT_TRUE (waitUntilQueued (endpoint.manager, linkId, awaitingCostOf ({&announce, &commandFrame})));

    link->close();

    // A waiting block counts until its turn on the message thread has been taken.
    ASSERT_TRUE (pumpUntil ([&] { return link->getBytesAwaitingDelivery() == 0; }));
    EXPECT_EQ (endpoint.manager.dispatcher.size(), 0u);
}

// The client closes its link to the service while the service's announce and a message behind it
// wait for the message thread: because the daemon reported the service withdrawn (its node goes,
// and comes back when the service is reported again), or because the client closes the link with
// the node kept. Neither connects the node over the closed link, and the node's next link is
// accepted and stays.
TEST (LinksClosedByThisSide, WhatAClientsLinkBroughtBeforeItClosedConnectsNothing)
{
    enum class Close
    {
        nodeRemovedAndMadeAgain,
        nodeKept
    };

    for (const auto close : {Close::nodeRemovedAndMadeAgain, Close::nodeKept})
    {
        SCOPED_TRACE (close == Close::nodeKept ? "node kept" : "node removed and made again");
        PlayedService service;
        ASSERT_TRUE (service.fake.waitForBrowses (1));
        ASSERT_TRUE (service.registerService());
        auto first = service.acceptLink();
        ASSERT_NE (first, nullptr);
        const auto firstId = service.newestLinkId();

        const auto announce =
            corvane::test::RawPeer::announceFrame (PlayedService::serviceId, NodeType::Server, PlayedService::instance);
        LinkProbe probe;
        probe.text = "over the first link";
        const auto message = frameOf (probe);

        // The daemon's word comes first, and the link's reads wait behind it.
        if (close == Close::nodeRemovedAndMadeAgain)
        {
            service.fake.browseRemoval (PlayedService::instance);
            ASSERT_TRUE (waitWithoutPumping ([&] { return service.isWithdrawnByBrowse(); }));
        }

        ASSERT_TRUE (writeFrames (*first, {&announce, &message}));
        ASSERT_TRUE (waitUntilQueued (*service.client, firstId, awaitingCostOf ({&announce, &message})));

        if (close == Close::nodeKept)
            service.client->disconnect (firstId);

        // The link is destroyed after everything it had queued has been handled.
        ASSERT_TRUE (pumpUntil ([&] { return service.client->getConnection (firstId) == nullptr; }));
        EXPECT_TRUE (service.serviceNode() == nullptr || !service.serviceNode()->isConnected());
        EXPECT_TRUE (service.probeLinks.empty());

        if (close == Close::nodeRemovedAndMadeAgain)
            ASSERT_TRUE (service.registerService());
        else
            service.serviceNode()->connect();

        auto second = service.acceptLink();
        ASSERT_NE (second, nullptr);
        const auto secondId = service.newestLinkId();
        probe.text = "over the second link";
        const auto secondMessage = frameOf (probe);
        ASSERT_TRUE (writeFrames (*second, {&announce, &secondMessage}));
        ASSERT_TRUE (pumpUntil ([&] { return !service.probeLinks.empty(); }));

        ASSERT_NE (service.serviceNode(), nullptr);
        EXPECT_TRUE (service.serviceNode()->isConnected());
        EXPECT_EQ (service.serviceNode()->getConnectionId(), secondId);
        EXPECT_EQ (service.probeLinks, std::vector<int>{secondId});
        ASSERT_TRUE (pumpPosted (2));
        EXPECT_TRUE (service.client->isAccepted (secondId));
        EXPECT_TRUE (service.serviceNode()->isConnected());
    }
}

// The service closes a client's link at its announce deadline while the client's announce and a
// command behind it wait for the message thread (a client whose announce came late while the
// service was busy): the client is not connected over the closed link, the command is not
// carried out, and the client's next link is accepted and stays. Nor would the client be
// connected were the announce handed on while the link is closing, or once it is gone: the
// service accepts neither.
TEST (LinksClosedByThisSide, WhatAServiceClosedAtTheAnnounceDeadlineBroughtConnectsNothing)
{
    auto clock = std::make_shared<corvane::network::test::ManualRetryClock>();
    NetworkConfiguration configuration ("_servus._test");
    configuration.applyLoopbackSettings();
    configuration.retryClock = clock;
    configuration.localNodeIdProvider = [] { return (juce::int64) 0x5e7e; };
    NetworkController service (configuration, NodeState{0, NodeType::Server, "XSV (test)", false, 0});
    std::vector<int> commandLinks;
    service.getMessageHandlers().registerMessageHandler<LinkCommand> (
        [&] (const LinkCommand& command) { commandLinks.push_back (command.connectionId); });
    service.start ({});

    constexpr juce::int64 clientId = 0xc11e;
    const auto announce = corvane::test::RawPeer::announceFrame (clientId, NodeType::ControlClient, "Vexa Desktop App");
    LinkCommand command;
    command.text = "save a profile";
    const auto commandFrame = frameOf (command);
    const auto sendBoth = [&] (corvane::test::RawPeer& peer)
    {
        return peer.send (announce.getData(), announce.getSize()) &&
               peer.send (commandFrame.getData(), commandFrame.getSize());
    };

    corvane::test::RawPeer late (service.getTcpPort());
    ASSERT_TRUE (pumpUntil ([&] { return clock->waiting() == 1; })); // its deadline is set
    const auto lateId = service.getConnectionIds().getLast();
    ASSERT_TRUE (sendBoth (late));
    ASSERT_TRUE (waitUntilQueued (service, lateId, awaitingCostOf ({&announce, &commandFrame})));
    clock->advance (configuration.announceTimeoutMs);

    // The service's handlers get the link's announce as its gate hands on a client's announce.
    const auto handOnAnnounce = [&]
    {
        const auto message = readOverLink (lateId, announce);
        auto stream = NetworkStream::forReading (message);
        service.getMessageHandlers().handleMessage (stream);
    };

    handOnAnnounce(); // the link is closing
    ASSERT_TRUE (pumpUntil ([&] { return service.getConnection (lateId) == nullptr; }));
    handOnAnnounce(); // the link is gone
    EXPECT_EQ (service.getNodeManager().getNode (clientId), nullptr);
    EXPECT_TRUE (commandLinks.empty());

    corvane::test::RawPeer next (service.getTcpPort());
    ASSERT_TRUE (pumpUntil ([&] { return clock->waiting() == 1; }));
    const auto nextId = service.getConnectionIds().getLast();
    ASSERT_TRUE (sendBoth (next));
    ASSERT_TRUE (pumpUntil ([&] { return !commandLinks.empty(); }));

    auto* node = service.getNodeManager().getNode (clientId);
    ASSERT_NE (node, nullptr);
    EXPECT_TRUE (node->isConnected());
    EXPECT_EQ (node->getConnectionId(), nextId);
    EXPECT_EQ (commandLinks, std::vector<int>{nextId});

    // Its deadline passes with the link accepted: it stays.
    clock->advance (configuration.announceTimeoutMs);
    ASSERT_TRUE (pumpPosted (2));
    EXPECT_FALSE (next.isClosedByPeer());
    EXPECT_TRUE (service.isAccepted (nextId));
    service.stop();
}

// A link opened for a node whose peer announces another node (the port of a stale registration
// now belongs to another service) is closed, and the line names both; nothing it brings reaches
// the node or connects the other one, and the node is looked for again.
TEST (LinksSpeakForTheirNode, ALinkWhosePeerAnnouncesAnotherNodeIsClosedAndItsNodeLookedForAgain)
{
    PlayedService service;
    corvane::test::LogCapture log;
    ASSERT_TRUE (service.fake.waitForBrowses (1));
    ASSERT_TRUE (service.registerService());
    auto link = service.acceptLink();
    ASSERT_NE (link, nullptr);
    const auto linkId = service.newestLinkId();

    constexpr juce::int64 otherId = PlayedService::serviceId + 1;
    const auto announce = corvane::test::RawPeer::announceFrame (otherId, NodeType::Server, "XSV (other)");
    LinkProbe probe;
    probe.text = "the other service's tree";
    const auto message = frameOf (probe);
    ASSERT_TRUE (writeFrames (*link, {&announce, &message}));

    ASSERT_TRUE (pumpUntil ([&] { return service.client->getConnection (linkId) == nullptr; })) << log.all();
    EXPECT_EQ (corvane::network::test::countLinesWith (
                   log, "Closing connection " + juce::String (linkId) + " to 127.0.0.1: it was opened for node " +
                            juce::String (PlayedService::serviceId) + " and announced node " + juce::String (otherId)),
               1)
        << log.all();
    EXPECT_TRUE (service.probeLinks.empty());
    EXPECT_EQ (service.client->getNodeManager().getNode (otherId), nullptr);
    ASSERT_NE (service.serviceNode(), nullptr);
    EXPECT_FALSE (service.serviceNode()->isConnected());
    EXPECT_TRUE (service.client->isLookingForNode (PlayedService::serviceId));
}
