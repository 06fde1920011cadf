// Peer links notice a peer that stopped answering: every link's socket, at both ends, carries the
// keepalive figures of its configuration, and a peer whose computer vanishes (its cable pulled,
// on hosts of the test's own) is let go, while a live idle link stays, so the peer is accepted
// again when it comes back with its stable node id.

#include "NetworkTestHelpers.h"
#include "testing/MessagePump.h"
#include "testing/NetworkNamespace.h"
#include "testing/network/ControllerPair.h"
#include "transport/JuceInterprocessConnection.h"
#include "transport/PeerFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

using namespace corvane::network;
using corvane::network::test::bytes;
using corvane::network::test::countLinesWith;
using corvane::network::test::LogCapture;
using corvane::network::test::received;
using corvane::test::ControllerPair;
using corvane::test::NetworkNamespace;
using corvane::test::pumpUntil;
using corvane::test::waitWithoutPumping;

namespace
{
/** The keepalive options as the system reports them for one socket. */
struct SocketKeepalive
{
    int enabled = -1, idle = -1, interval = -1, count = -1, userTimeoutMs = -1;

    bool operator== (const SocketKeepalive& other) const
    {
        return std::tie (enabled, idle, interval, count, userTimeoutMs) ==
               std::tie (other.enabled, other.idle, other.interval, other.count, other.userTimeoutMs);
    }

    static SocketKeepalive of (int socketHandle)
    {
        SocketKeepalive result;

        const auto read = [socketHandle] (int level, int name, int& value)
        {
            socklen_t length = sizeof (value);
            ::getsockopt (socketHandle, level, name, &value, &length);
        };

        read (SOL_SOCKET, SO_KEEPALIVE, result.enabled);
        read (IPPROTO_TCP, TCP_KEEPIDLE, result.idle);
        read (IPPROTO_TCP, TCP_KEEPINTVL, result.interval);
        read (IPPROTO_TCP, TCP_KEEPCNT, result.count);
        read (IPPROTO_TCP, TCP_USER_TIMEOUT, result.userTimeoutMs);
        return result;
    }

    static SocketKeepalive expected (int idle, int interval, int count, int userTimeoutMs)
    {
        return {1, idle, interval, count, userTimeoutMs};
    }
};

std::ostream& operator<< (std::ostream& os, const SocketKeepalive& k)
{
    return os << "keepalive " << k.enabled << " idle " << k.idle << " s, every " << k.interval << " s, " << k.count
              << " probes, unacknowledged data " << k.userTimeoutMs << " ms";
}

/** The socket of a controller's link, or -1. */
int socketOfLink (NetworkController& controller, int connectionId)
{
    auto* link = dynamic_cast<JuceInterprocessConnection*> (controller.getConnection (connectionId));
    return link != nullptr ? link->getSocketHandle() : -1;
}
} // namespace

TEST (PeerKeepalive, BothEndsOfEveryLinkCarryTheConfiguredFigures)
{
    struct Case
    {
        const char* what;
        std::optional<LinkKeepalive> configured;
        SocketKeepalive expected;
    };

    const Case cases[] = {
        // The figures the README gives: a silent peer is let go 55 s after the last byte heard.
        {"the defaults", std::nullopt, SocketKeepalive::expected (15, 5, 8, 55000)},
        {"figures of the configuration", LinkKeepalive{3, 2, 4}, SocketKeepalive::expected (3, 2, 4, 11000)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ControllerPair::Options options;

        if (c.configured.has_value())
            options.linkKeepalive = *c.configured;

        ControllerPair pair (options);
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());

        // The service's end was accepted by its listener, the client's was opened by the client.
        const auto serviceEnd = socketOfLink (pair.getServer(), pair.clientNodeOnServer()->getConnectionId());
        const auto clientEnd = socketOfLink (pair.getClient(), pair.serverNodeOnClient()->getConnectionId());
        ASSERT_GE (serviceEnd, 0);
        ASSERT_GE (clientEnd, 0);
        EXPECT_EQ (SocketKeepalive::of (serviceEnd), c.expected);
        EXPECT_EQ (SocketKeepalive::of (clientEnd), c.expected);
    }
}

namespace
{
/** How many keepalive probes the hosts' system has sent so far (its TcpExt counter). */
juce::int64 keepaliveProbesSentIn (NetworkNamespace& host)
{
    return host.run (
        []
        {
            // Pairs of lines: the names of a group's counters, then their values.
            const auto lines =
                juce::StringArray::fromLines (juce::File ("/proc/thread-self/net/netstat").loadFileAsString());

            for (int i = 0; i + 1 < lines.size(); i += 2)
            {
                const auto names = juce::StringArray::fromTokens (lines[i], " ", {});
                const auto values = juce::StringArray::fromTokens (lines[i + 1], " ", {});

                if (names[0] == "TcpExt:" && names.indexOf ("TCPKeepAlive") >= 0)
                    return values[names.indexOf ("TCPKeepAlive")].getLargeIntValue();
            }

            return (juce::int64) -1;
        });
}

/** A controller for a host of the test's own: it listens on every address of its host (which
    has no loopback interface up, whatever the environment asks for), broadcasts nothing and, in
    the Server role, sends its goodbye to its own address. */
std::unique_ptr<NetworkController> makeHostController (NodeType type, juce::int64 nodeId,
                                                       const LinkKeepalive& keepalive)
{
    NetworkConfiguration configuration ("_servus._test");
    configuration.bindAddress = {};
    configuration.destinationAddress = "127.82.0.1";
    configuration.useBroadcast = false;
    configuration.useInterfaceBroadcastAddresses = false;
    configuration.linkKeepalive = keepalive;
    configuration.localNodeIdProvider = [nodeId] { return nodeId; };
    const auto name = type == NodeType::Server ? "XSV (keepalive test)" : "Vexa Desktop App";
    return std::make_unique<NetworkController> (configuration, NodeState{0, type, name, false, 0});
}

/** Starts a peer's controller on its host and connects it to the service's port there. */
bool connectPeer (NetworkNamespace& host, NetworkController& peer, const juce::String& serviceAddress, int port)
{
    return host.run (
        [&]
        {
            peer.start ({});
            return peer.connect (SocketAddress (serviceAddress, port)) != nullptr;
        });
}

/** The service's link to a connected node, or -1. */
int serviceLinkOf (NetworkController& service, juce::int64 nodeId)
{
    auto* node = service.getNodeManager().getNode (nodeId);
    return node != nullptr && node->isConnected() ? node->getConnectionId() : -1;
}

/** How much later than its deadline a link may be found ended on a busy machine: the thread that
    takes the end has to be run. Far less than a deadline's worth. */
constexpr double lateSeconds = 2.0;

/** How long the log line of a link that ended for lack of answers says nothing was heard from
    its peer, in seconds; -1 without such a line (or without the figure). */
double loggedSilenceSeconds (const LogCapture& log, int connectionId, const juce::String& host)
{
    const auto prefix = "Connection " + juce::String (connectionId) + " to " + host +
                        " ended: the peer stopped answering, nothing heard from it for ";

    for (const auto& line : log.lines())
        if (line.startsWith (prefix) && line.endsWith (" s"))
            return line.fromFirstOccurrenceOf (prefix, false, false)
                .upToFirstOccurrenceOf (" ", false, false)
                .getDoubleValue();

    return -1.0;
}

/** Whether the system has ended a socket's TCP link (it is closed, whether or not anyone has
    taken its error yet). */
bool isEndedBySystem (int socketHandle)
{
    tcp_info info{};
    socklen_t length = sizeof (info);
    return ::getsockopt (socketHandle, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state == TCP_CLOSE;
}
} // namespace

TEST (PeerKeepalive, APeerWhoseComputerVanishedIsLetGoAndAcceptedWhenItComesBack)
{
    // Three hosts of the test's own: the service's, the peer's that vanishes, and another
    // peer's, each joined to the service's by a cable of its own. Nothing else sees them.
    NetworkNamespace serviceHost, peerHost, otherHost;

    if (serviceHost.getError().isNotEmpty())
        GTEST_SKIP() << "needs hosts of its own: " << serviceHost.getError();

    ASSERT_TRUE (serviceHost.linkTo (peerHost, "service0", "127.82.0.1", "peer0", "127.82.0.2"))
        << serviceHost.getFailure();
    ASSERT_TRUE (serviceHost.linkTo (otherHost, "service1", "127.82.0.5", "other0", "127.82.0.6"))
        << serviceHost.getFailure();

    // The service probes a silent peer after 1 s, then every 1 s, and lets it go when 2 probes
    // went unanswered: 3 s after the last byte heard. The peers probe only after an hour, so the
    // probes that the service's host counts are the service's own.
    const LinkKeepalive serviceKeepalive{1, 1, 2};
    const LinkKeepalive peerKeepalive{3600, 5, 8};
    const juce::int64 serviceId = 0x5e41, peerId = 0x7ee4, otherId = 0x0783;

    auto service = makeHostController (NodeType::Server, serviceId, serviceKeepalive);
    serviceHost.run ([&] { service->start ({}); });
    const auto port = service->getTcpPort();
    ASSERT_GT (port, 0);

    auto other = makeHostController (NodeType::ControlClient, otherId, peerKeepalive);
    auto peer = makeHostController (NodeType::ControlClient, peerId, peerKeepalive);
    ASSERT_TRUE (connectPeer (otherHost, *other, "127.82.0.5", port));
    ASSERT_TRUE (connectPeer (peerHost, *peer, "127.82.0.1", port));
    ASSERT_TRUE (
        pumpUntil ([&] { return serviceLinkOf (*service, otherId) >= 0 && serviceLinkOf (*service, peerId) >= 0; }));

    const auto otherLink = serviceLinkOf (*service, otherId);
    const auto vanishedLink = serviceLinkOf (*service, peerId);
    LogCapture log;

    // The peer's computer vanishes: its cable is pulled. Nothing comes from it any more, nothing
    // reaches it, and nothing tells the service.
    ASSERT_TRUE (peerHost.setInterfaceUp ("peer0", false)) << peerHost.getFailure();

    ASSERT_TRUE (pumpUntil ([&] { return serviceLinkOf (*service, peerId) < 0; }, 60000))
        << "the service still holds its link to a peer that stopped answering";

    const auto silence = loggedSilenceSeconds (log, vanishedLink, "127.82.0.2");
    EXPECT_GE (silence, serviceKeepalive.getDeadlineSeconds()) << log.all();
    EXPECT_LE (silence, serviceKeepalive.getDeadlineSeconds() + lateSeconds) << log.all();

    // The other peer's link has been silent for longer and is probed on: it answers every probe
    // and stays, however many probes go by (more than would end a silent link).
    const auto probes = keepaliveProbesSentIn (serviceHost);
    ASSERT_GE (probes, 0);
    ASSERT_TRUE (
        pumpUntil ([&] { return keepaliveProbesSentIn (serviceHost) > probes + serviceKeepalive.probeCount; }, 60000));
    EXPECT_EQ (serviceLinkOf (*service, otherId), otherLink);

    // The computer comes back and the peer starts again with its stable node id: the service
    // accepts it over its new link. (The old program stays as it was when its computer went, and
    // says nothing: it has no goodbye to give.)
    ASSERT_TRUE (peerHost.setInterfaceUp ("peer0", true)) << peerHost.getFailure();
    auto restarted = makeHostController (NodeType::ControlClient, peerId, peerKeepalive);
    ASSERT_TRUE (connectPeer (peerHost, *restarted, "127.82.0.1", port));

    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto link = serviceLinkOf (*service, peerId);
            return link >= 0 && link != vanishedLink;
        }))
        << log.all();
    EXPECT_EQ (service->getNodeManager().getNode (peerId)->getAddress(), "127.82.0.2");
    EXPECT_FALSE (log.contains ("over another link")) << log.all();
    EXPECT_EQ (serviceLinkOf (*service, otherId), otherLink);
}

/** The service's host and a peer's, of the test's own, joined by a cable. */
class PeerKeepaliveAcrossACable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (serviceHost.getError().isNotEmpty())
            GTEST_SKIP() << "needs hosts of its own: " << serviceHost.getError();

        ASSERT_TRUE (serviceHost.linkTo (peerHost, "service0", "127.82.0.1", "peer0", "127.82.0.2"))
            << serviceHost.getFailure();
    }

    NetworkNamespace serviceHost, peerHost;
};

// Data sent to a peer that vanished stops the probes and the system would wait for it from the
// send, but the link still ends at its deadline after the last byte heard.
TEST_F (PeerKeepaliveAcrossACable, DataSentToAVanishedPeerEndsItsLinkAtTheSameDeadline)
{
    // A silent peer is let go 12 s after the last byte heard: a probe after 10 s of silence, then
    // 2, one every 1 s. The peer probes only after an hour.
    const LinkKeepalive serviceKeepalive{10, 1, 2};
    const auto deadlineMs = serviceKeepalive.getDeadlineSeconds() * 1000;
    const juce::int64 peerId = 0x7ee4;
    auto service = makeHostController (NodeType::Server, 0x5e41, serviceKeepalive);
    serviceHost.run ([&] { service->start ({}); });
    ASSERT_GT (service->getTcpPort(), 0);

    auto peer = makeHostController (NodeType::ControlClient, peerId, LinkKeepalive{3600, 5, 8});
    ASSERT_TRUE (connectPeer (peerHost, *peer, "127.82.0.1", service->getTcpPort()));
    ASSERT_TRUE (pumpUntil ([&] { return serviceLinkOf (*service, peerId) >= 0; }));
    const auto link = serviceLinkOf (*service, peerId);
    const auto socket = socketOfLink (*service, link);
    LogCapture log;

    // The idle link carries nothing until the service's first probe, so the peer's last byte
    // grows old while it is still there. Once it is some seconds old (more than a link may be
    // found ended late) the peer's computer vanishes and the service sends to it, as it does
    // whenever something changes: the data leaves and waits for an answer that never comes. The
    // system alone would wait for it a whole deadline from the send, those seconds later than
    // the deadline after the last byte heard. How long the machine takes for each step only
    // moves the send later, which widens that gap; the first probe answered meanwhile starts
    // the peer's silence again.
    ASSERT_TRUE (
        pumpUntil ([&] { return LinkKeepalive::getMillisecondsSinceHeard (socket) >= 2 * lateSeconds * 1000; }));
    ASSERT_TRUE (peerHost.setInterfaceUp ("peer0", false)) << peerHost.getFailure();
    service->sendAnnounceMessage ({}, NetworkController::ToConnection, link);
    ASSERT_TRUE (pumpUntil ([&] { return LinkKeepalive::getMillisecondsLeftToAnswer (socket, deadlineMs) >= 0; }))
        << "the data did not leave before the link ended";

    ASSERT_TRUE (pumpUntil ([&] { return serviceLinkOf (*service, peerId) < 0; }, 60000))
        << "the service still holds its link to a peer that stopped answering";

    const auto silence = loggedSilenceSeconds (log, link, "127.82.0.2");
    EXPECT_GE (silence, serviceKeepalive.getDeadlineSeconds()) << log.all();
    EXPECT_LE (silence, serviceKeepalive.getDeadlineSeconds() + lateSeconds) << log.all();
}

namespace
{
/** Holds the reading thread that hands it a message until released: meanwhile that thread
    takes nothing from its socket. */
class HoldingDispatcher : public IMessageDispatcher
{
public:
    void dispatch (const NetworkMessage&) override
    {
        held.signal();
        release.wait (60000);
    }

    juce::WaitableEvent held, release;
};
} // namespace

// The writer, not the reading thread, may be the one that finds the link ended by the system
// (here the reading thread is busy with what it read, so a send comes first): it says all the
// same that the peer stopped answering, once.
TEST_F (PeerKeepaliveAcrossACable, AWriterThatFindsThePeerGoneSaysItStoppedAnswering)
{
    juce::StreamingSocket listener;
    ASSERT_TRUE (peerHost.run ([&] { return listener.createListener (0, "127.82.0.2"); }));

    // The service's end of the link, with its callbacks on its reading thread.
    const LinkKeepalive keepalive{1, 1, 2};
    HoldingDispatcher dispatcher;
    std::atomic<bool> lost{false};
    JuceInterprocessConnection link (
        {}, [&lost] (int) { lost = true; }, false, JuceInterprocessConnection::defaultMaxFrameSize,
        JuceInterprocessConnection::defaultMaxQueuedBytes, keepalive);
    link.setId (42);
    link.registerMessageDispatcher (&dispatcher);
    ASSERT_TRUE (serviceHost.run ([&] { return link.connectToSocket ("127.82.0.2", listener.getBoundPort(), 5000); }));
    const std::unique_ptr<juce::StreamingSocket> peer (listener.waitForNextConnection());
    ASSERT_NE (peer, nullptr);

    // The peer sends a message, whose handler holds the reading thread.
    const auto frame = PeerFrame::encode (received (bytes ({106, 1})));
    ASSERT_EQ (peer->write (frame.getData(), (int) frame.getSize()), (int) frame.getSize());
    ASSERT_TRUE (dispatcher.held.wait (20000));
    LogCapture log;

    // The peer's computer vanishes and the system ends the link when its probes go unanswered;
    // nothing reads the socket's error yet.
    ASSERT_TRUE (peerHost.setInterfaceUp ("peer0", false)) << peerHost.getFailure();
    ASSERT_TRUE (waitWithoutPumping ([&] { return isEndedBySystem (link.getSocketHandle()); }, 60000));

    // The service sends to the peer: its writer takes the error.
    EXPECT_TRUE (link.sendMessage (received (bytes ({106, 2}))));
    EXPECT_TRUE (waitWithoutPumping ([&] { return loggedSilenceSeconds (log, 42, "127.82.0.2") >= 0; })) << log.all();

    // The reading thread then finds the link shut down and reports it lost, saying nothing more.
    dispatcher.release.signal();
    ASSERT_TRUE (waitWithoutPumping ([&] { return lost.load(); }));
    EXPECT_GE (loggedSilenceSeconds (log, 42, "127.82.0.2"), keepalive.getDeadlineSeconds()) << log.all();
    const auto lines = log.lines();
    EXPECT_EQ (
        std::count_if (lines.begin(), lines.end(), [] (const auto& l) { return l.contains ("stopped answering"); }), 1)
        << log.all();
}

namespace
{
/** A link of its own on loopback, its callbacks on its reading thread, and the raw socket of a
    live peer at its other end, which reads only when the test says so. */
class LinkToALivePeer
{
public:
    /** peerReceiveBuffer: the peer's receive buffer in bytes (0: the system's), so that a peer
        that reads nothing closes its window after a few kilobytes. */
    explicit LinkToALivePeer (const LinkKeepalive& keepalive, int peerReceiveBuffer = 0)
        : link (
              {}, [this] (int) { lost = true; }, false, JuceInterprocessConnection::defaultMaxFrameSize,
              JuceInterprocessConnection::defaultMaxQueuedBytes, keepalive)
    {
        link.setId (42);

        if (!listener.createListener (0, "127.0.0.1"))
            return;

        // An accepted socket takes its buffers from the listener (JUCE's own accept would set
        // them again).
        if (peerReceiveBuffer > 0)
            ::setsockopt (listener.getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &peerReceiveBuffer,
                          sizeof (peerReceiveBuffer));

        if (link.connectToSocket ("127.0.0.1", listener.getBoundPort(), 5000))
            peer = ::accept (listener.getRawSocketHandle(), nullptr, nullptr);
    }

    ~LinkToALivePeer()
    {
        if (peer >= 0)
            ::close (peer);
    }

    bool isConnected() const { return peer >= 0; }

    /** Reads one whole frame of the given payload size at the peer; false when the link ends
        first. */
    bool peerReadsFrameOf (size_t payloadSize)
    {
        std::vector<char> frame (PeerFrame::blockHeaderSize + PeerFrame::innerHeaderSize + payloadSize);
        size_t done = 0;

        while (done < frame.size())
        {
            pollfd ready{peer, POLLIN, 0};

            if (::poll (&ready, 1, 20000) != 1)
                return false;

            const auto got = ::recv (peer, frame.data() + done, frame.size() - done, 0);

            if (got <= 0)
                return false;

            done += (size_t) got;
        }

        return true;
    }

    juce::StreamingSocket listener;
    int peer = -1;
    std::atomic<bool> lost{false};
    JuceInterprocessConnection link;
};

NetworkMessage messageOf (size_t payloadSize)
{
    return received (corvane::network::test::Bytes (payloadSize, 0x6a));
}
} // namespace

// A link whose socket cannot take the keepalive options (here a figure the system refuses) does
// not watch for answers either: a live peer that was idle for longer than the deadline has an old
// last-heard time, and the first write to it must not end the link as one that stopped answering.
TEST (PeerKeepalive, ALinkThatCannotProbeLeavesALiveIdlePeerAlone)
{
    const LinkKeepalive refused{0, 1, 1};
    const auto deadlineMs = refused.getDeadlineSeconds() * 1000;
    LogCapture log;
    LinkToALivePeer live (refused);
    ASSERT_TRUE (live.isConnected());
    EXPECT_TRUE (log.contains ("cannot probe a silent peer")) << log.all();

    ASSERT_TRUE (waitWithoutPumping (
        [&] { return LinkKeepalive::getMillisecondsSinceHeard (live.link.getSocketHandle()) > deadlineMs; }));

    // The peer acknowledges what it gets a moment later, as one whose system delays its
    // acknowledgements does; it reads both messages, and the link stays.
    const int delayedAcknowledgements = 0;
    ::setsockopt (live.peer, IPPROTO_TCP, TCP_QUICKACK, &delayedAcknowledgements, sizeof (delayedAcknowledgements));

    for (size_t payloadSize : {100u, 200u})
    {
        EXPECT_TRUE (live.link.sendMessage (messageOf (payloadSize))) << log.all();
        EXPECT_TRUE (live.peerReadsFrameOf (payloadSize)) << log.all();
    }

    EXPECT_FALSE (live.lost.load());
    EXPECT_FALSE (log.contains ("stopped answering")) << log.all();
}

// A live peer that takes nothing sent to it (a program stopped, or one that reads nothing) while
// fewer bytes wait for it than would stall the writer is let go by the system once its window has
// stayed closed for the deadline. The line says so, not that it stopped answering: it answered
// the system's probes all along.
TEST (PeerKeepalive, ALivePeerThatTakesNothingIsLetGoSayingSo)
{
    const LinkKeepalive keepalive{1, 1, 2};
    LogCapture log;
    LinkToALivePeer stopped (keepalive, 4096);
    ASSERT_TRUE (stopped.isConnected());

    // More than the peer's window, less than the link's own send buffer.
    const auto sentAt = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (stopped.link.sendMessage (messageOf (12000)));
    ASSERT_TRUE (waitWithoutPumping ([&] { return stopped.lost.load(); }, 60000)) << log.all();

    EXPECT_GE (juce::Time::getMillisecondCounter() - sentAt, (juce::uint32) keepalive.getDeadlineSeconds() * 1000);
    EXPECT_TRUE (log.contains ("Connection 42 to 127.0.0.1 ended: the peer took nothing sent to it for 3 s"))
        << log.all();
    EXPECT_EQ (countLinesWith (log, "Connection 42"), 1) << log.all();
}
