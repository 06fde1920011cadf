// Peer links notice a peer that stopped answering: every link's socket, at both ends, carries the
// keepalive figures of its configuration, and a peer whose computer vanishes (its cable pulled,
// on hosts of the test's own) is let go, while a live idle link stays, so the peer is accepted
// again when it comes back with its stable node id.

#include "NetworkTestHelpers.h"
#include "testing/MessagePump.h"
#include "testing/NetworkNamespace.h"
#include "testing/network/ControllerPair.h"
#include "transport/JuceInterprocessConnection.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>
#include <tuple>

using namespace corvane::network;
using corvane::network::test::LogCapture;
using corvane::test::ControllerPair;
using corvane::test::NetworkNamespace;
using corvane::test::pumpUntil;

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

    const auto connectPeer = [port] (NetworkNamespace& host, NetworkController& peer, const juce::String& address)
    {
        return host.run (
            [&]
            {
                peer.start ({});
                return peer.connect (SocketAddress (address, port)) != nullptr;
            });
    };

    const auto serviceLinkOf = [&service] (juce::int64 nodeId)
    {
        auto* node = service->getNodeManager().getNode (nodeId);
        return node != nullptr && node->isConnected() ? node->getConnectionId() : -1;
    };

    auto other = makeHostController (NodeType::ControlClient, otherId, peerKeepalive);
    auto peer = makeHostController (NodeType::ControlClient, peerId, peerKeepalive);
    ASSERT_TRUE (connectPeer (otherHost, *other, "127.82.0.5"));
    ASSERT_TRUE (connectPeer (peerHost, *peer, "127.82.0.1"));
    ASSERT_TRUE (pumpUntil ([&] { return serviceLinkOf (otherId) >= 0 && serviceLinkOf (peerId) >= 0; }));

    const auto otherLink = serviceLinkOf (otherId);
    const auto vanishedLink = serviceLinkOf (peerId);
    LogCapture log;

    // The peer's computer vanishes: its cable is pulled. Nothing comes from it any more, nothing
    // reaches it, and nothing tells the service.
    ASSERT_TRUE (peerHost.setInterfaceUp ("peer0", false)) << peerHost.getFailure();

    ASSERT_TRUE (pumpUntil ([&] { return serviceLinkOf (peerId) < 0; }, 60000))
        << "the service still holds its link to a peer that stopped answering";
    EXPECT_TRUE (log.contains ("Connection " + juce::String (vanishedLink) +
                               " to 127.82.0.2 ended: the peer stopped answering for 3 s"))
        << log.all();

    // The other peer's link has been silent for longer and is probed on: it answers every probe
    // and stays, however many probes go by (more than would end a silent link).
    const auto probes = keepaliveProbesSentIn (serviceHost);
    ASSERT_GE (probes, 0);
    ASSERT_TRUE (
        pumpUntil ([&] { return keepaliveProbesSentIn (serviceHost) > probes + serviceKeepalive.probeCount; }, 60000));
    EXPECT_EQ (serviceLinkOf (otherId), otherLink);

    // The computer comes back and the peer starts again with its stable node id: the service
    // accepts it over its new link. (The old program stays as it was when its computer went, and
    // says nothing: it has no goodbye to give.)
    ASSERT_TRUE (peerHost.setInterfaceUp ("peer0", true)) << peerHost.getFailure();
    auto restarted = makeHostController (NodeType::ControlClient, peerId, peerKeepalive);
    ASSERT_TRUE (connectPeer (peerHost, *restarted, "127.82.0.1"));

    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto link = serviceLinkOf (peerId);
            return link >= 0 && link != vanishedLink;
        }))
        << log.all();
    EXPECT_EQ (service->getNodeManager().getNode (peerId)->getAddress(), "127.82.0.2");
    EXPECT_FALSE (log.contains ("over another link")) << log.all();
    EXPECT_EQ (serviceLinkOf (otherId), otherLink);
}
