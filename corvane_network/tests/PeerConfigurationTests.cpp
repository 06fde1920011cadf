/*
 * Tests how a node is named and identified on the network: node type names, and the local node id
 * built from a MAC address, program name and home folder. They also cover configuration defaults
 * and the loopback setting, socket address text, and how a Node reacts to listeners, connect
 * requests, announces and disconnects. ScopedEnvironment changes an environment variable for one
 * scope and restores the old value afterwards, so tests that read HOME or the loopback setting do
 * not leak into each other. announcementOver builds an announce that differs only in transport,
 * link id and name, to drive Node::update.
 */
#include "NetworkTestHelpers.h"

#include "core/LocalNodeId.h"
#include "core/NetworkConfiguration.h"
#include "core/Node.h"
#include "core/NodeType.h"
#include "core/SocketAddress.h"
#include "nodes/AnnounceMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <net/if.h>
#include <optional>
#include <set>

using namespace corvane::network;
using namespace corvane::network::test;

namespace
{
/** Sets or clears an environment variable for the life of the object. */
class ScopedEnvironment
{
public:
    // Saves the current value before changing it; a null value removes the variable. Only the
    // pointer to the name is kept, so the name must outlive the object.
    ScopedEnvironment (const char* n, const char* value)
        : name (n)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};

struct RecordingListener : INode::Listener
{
    void nodeUpdated (const NodeState& state) override { updates.add (state); }
    void nodeDestroyed() override { ++destroyed; }
    juce::Array<NodeState> updates;
    int destroyed = 0;
};

Node::Announcement announcementOver (bool overTcp, int connectionId, const juce::String& name = "XSV (host)")
{
    Node::Announcement a;
    a.nodeId = 77;
    a.nodeType = NodeType::Server;
    a.name = name;
    a.tcpAddress = SocketAddress ("127.0.0.1", 4000);
    a.discoveryPort = 5000;
    a.overTcp = overTcp;
    a.connectionId = connectionId;
    return a;
}
} // namespace

TEST (PeerConfigurationTests, NodeTypeNamesMatchExactly)
{
    EXPECT_EQ (getNodeType ("Server"), NodeType::Server);
    EXPECT_EQ (getNodeType ("ControlClient"), NodeType::ControlClient);
    EXPECT_EQ (getNodeType ("UnknownNode"), NodeType::UnknownNode);
    // Matching is exact and case-sensitive: any other text, including the empty string, maps to
    // UnknownNode.
    EXPECT_EQ (getNodeType ("server"), NodeType::UnknownNode);
    EXPECT_EQ (getNodeType (""), NodeType::UnknownNode);
    EXPECT_EQ (getNodeTypeName (NodeType::ControlClient), "ControlClient");
}

TEST (PeerConfigurationTests, LocalNodeIdFromMacAddresses)
{
    const juce::MACAddress ignored (juce::StringRef ("ac:de:48:00:11:22"));
    const juce::MACAddress real (juce::StringRef ("01:02:03:04:05:06"));
    const auto eAcute = juce::String::charToString ((juce::juce_wchar) 0xE9);

    // No MAC address, or only one the rule skips, yields 0.
    EXPECT_EQ (LocalNodeId::fromMacAddresses ({}, "App"), 0);
    EXPECT_EQ (LocalNodeId::fromMacAddresses ({ignored}, "App"), 0);

    juce::MACAddress used;
    // The skipped address is passed over. The id is the other address read with its first byte
    // lowest, 0x060504030201, plus the character codes of the name: 65 for A and 66 for B. The
    // address used is reported through the pointer.
    EXPECT_EQ (LocalNodeId::fromMacAddresses ({ignored, real}, "AB", &used), 0x060504030201ll + 65 + 66);
    EXPECT_EQ (used, real);

    // Code points, not UTF-8 bytes: é adds 233, not 0xC3 + 0xA9.
    EXPECT_EQ (LocalNodeId::fromMacAddresses ({real}, eAcute), 0x060504030201ll + 233);
}

// Two clients on one computer, each of its own user or home folder, are two nodes; a program that
// starts again is the same node; the service and a client of one user differ.
TEST (PeerConfigurationTests, LocalNodeIdDiffersPerHomeFolderAndStaysAcrossStarts)
{
    const juce::MACAddress real (juce::StringRef ("01:02:03:04:05:06"));
    const juce::MACAddress other (juce::StringRef ("01:02:03:04:05:07"));
    // Near-identical paths such as /home/ann, /home/anna and /home/anna2, and the root folder,
    // must all give different ids.
    const juce::File homes[]{juce::File ("/home/anna"),  juce::File ("/home/ben"), juce::File ("/root"),
                             juce::File ("/home/anna2"), juce::File ("/home/ann"), juce::File ("/")};
    std::set<juce::int64> ids;

    for (const auto& home : homes)
    {
        SCOPED_TRACE (home.getFullPathName());
        const auto id = LocalNodeId::forProgram ({real}, "VEXA Control", home);
        EXPECT_GT (id, 0);
        EXPECT_EQ (LocalNodeId::forProgram ({real}, "VEXA Control", home), id) << "a restart keeps the id";
        EXPECT_NE (LocalNodeId::forProgram ({real}, "CorvaneDeviceManager", home), id);
        EXPECT_NE (LocalNodeId::forProgram ({other}, "VEXA Control", home), id);
        ids.insert (id);
        ids.insert (LocalNodeId::forProgram ({real}, "CorvaneDeviceManager", home));
    }

    // Six folders times two programs: all twelve ids differ.
    EXPECT_EQ (ids.size(), 2 * std::size (homes));
    EXPECT_EQ (LocalNodeId::forProgram ({}, "VEXA Control", homes[0]), 0) << "no MAC address: still 0";
}

// The running program takes its home folder from the environment. In a network namespace without
// a MAC address (the confined test run) every id is 0, and there is nothing to tell apart.
TEST (PeerConfigurationTests, TheRunningProgramsIdFollowsItsHomeFolder)
{
    NetworkConfiguration configuration ("_servus._test");
    // Each call sets HOME only while the id is resolved, then restores it.
    const auto idUnder = [&] (const char* home)
    {
        const ScopedEnvironment env ("HOME", home);
        return LocalNodeId::resolve (configuration);
    };
    const auto first = idUnder ("/tmp/corvane-home-a");

    // The confined test run makes a link with a MAC address for this test: there a 0 is a fault.
    if (first == 0)
    {
        // With CORVANE_CONFINED set, a 0 fails the test; otherwise the test is skipped.
        ASSERT_EQ (std::getenv ("CORVANE_CONFINED"), nullptr) << "the confined run gives a link with a MAC address";
        GTEST_SKIP() << "this machine has no MAC address that counts";
    }

    EXPECT_EQ (idUnder ("/tmp/corvane-home-a"), first);
    EXPECT_NE (idUnder ("/tmp/corvane-home-b"), first);
}

TEST (PeerConfigurationTests, LocalNodeIdProviderOverridesTheMacRule)
{
    NetworkConfiguration configuration ("_servus._test");
    // A provider replaces the MAC rule entirely, so its value comes back unchanged.
    configuration.localNodeIdProvider = [] { return (juce::int64) 1234; };
    EXPECT_EQ (LocalNodeId::resolve (configuration), 1234);
}

TEST (PeerConfigurationTests, DefaultsWithoutTheLoopbackSetting)
{
    // Clears the loopback variable so the defaults are seen whatever the environment holds.
    const ScopedEnvironment env (NetworkConfiguration::loopbackEnvironmentVariable, nullptr);
    const NetworkConfiguration c ("_vexa_xsv._tcp");

    EXPECT_EQ (c.multicastAddress, "224.0.0.251");
    EXPECT_EQ (c.bindAddress, "");
    EXPECT_EQ (c.destinationAddress, "255.255.255.255");
    EXPECT_TRUE (c.useBroadcast);
    EXPECT_TRUE (c.useInterfaceBroadcastAddresses);
    EXPECT_TRUE (c.additionalAddresses.isEmpty());
    EXPECT_EQ (c.udpPort, 27454);
    EXPECT_EQ (c.udpBufferSize, 65000);
    EXPECT_EQ (c.tcpBufferSize, 1000000);
    EXPECT_EQ (c.maxQueuedMessages, 1000);
    EXPECT_EQ (c.serviceType, "_vexa_xsv._tcp");
    EXPECT_FALSE (c.isLoopbackOnly());
    EXPECT_EQ (c.getZeroconfInterfaceIndex(), 0);
}

TEST (PeerConfigurationTests, LoopbackSettingConfinesEverythingToLoopback)
{
    const ScopedEnvironment env (NetworkConfiguration::loopbackEnvironmentVariable, "1");
    const NetworkConfiguration c ("_vexa_xsv._tcp");

    EXPECT_TRUE (c.isLoopbackOnly());
    EXPECT_EQ (c.bindAddress, "127.0.0.1");
    EXPECT_EQ (c.destinationAddress, "127.0.0.1");
    EXPECT_FALSE (c.useBroadcast);
    EXPECT_FALSE (c.useInterfaceBroadcastAddresses);
    EXPECT_TRUE (c.broadcastAddresses.isEmpty());
    // Zeroconf is tied to the interface named lo, whose index must be a real, positive one.
    EXPECT_EQ (c.getZeroconfInterfaceIndex(), (int) if_nametoindex ("lo"));
    EXPECT_GT (c.getZeroconfInterfaceIndex(), 0);

    // Declared after env, so it is destroyed first and restores 1 before env restores the original
    // value.
    const ScopedEnvironment other (NetworkConfiguration::loopbackEnvironmentVariable, "yes");
    EXPECT_FALSE (NetworkConfiguration ("_vexa_xsv._tcp").isLoopbackOnly()) << "only the value 1 selects loopback";
}

TEST (PeerConfigurationTests, SocketAddressText)
{
    const SocketAddress address ("127.0.0.1", 27454);
    EXPECT_EQ (address.toString(), "127.0.0.1:27454");

    juce::String text ("at ");
    text << address;
    EXPECT_EQ (text, "at 127.0.0.1:27454");
    // Text that does not parse as an address leaves the address null.
    EXPECT_TRUE (SocketAddress ("not an address", 1).address.isNull());
}

TEST (PeerConfigurationTests, ListenersHearEveryAdditionOnceEach)
{
    Node node ({"127.0.0.1", 4000}, 5, NodeType::Server, "XSV (host)", {}, {});
    RecordingListener a, b;

    node.addListener (&a);
    node.addListener (&b);
    node.addListener (&a);
    // Adding a gives a one update; adding b gives a and b one each; adding a again gives both one
    // more, so a has 3 and b 2. Had a been stored twice it would have had 4.
    EXPECT_EQ (a.updates.size(), 3) << "each addition tells every listener, the repeated one is not added twice";
    EXPECT_EQ (b.updates.size(), 2);
    EXPECT_EQ (a.updates.getLast().name, "XSV (host)");

    node.removeListener (&b);
    node.connectionLost();
    EXPECT_EQ (a.updates.size(), 3) << "losing a link of an unconnected node changes nothing";
}

// The controller opens the link and logs a failure later, on the message thread (see the
// controller's tests).
TEST (PeerConfigurationTests, ConnectAsksForOneLinkUnlessConnected)
{
    juce::StringArray attempts;
    Node node ({"127.0.0.1", 4000}, 5, NodeType::Server, "XSV (host)",
               [&] (const SocketAddress& address) { attempts.add (address.toString()); }, {});

    node.connect();
    EXPECT_EQ (attempts, juce::StringArray ("127.0.0.1:4000"));
    EXPECT_FALSE (node.isConnected());

    node.update (announcementOver (true, 43));
    EXPECT_TRUE (node.isConnected());
    node.connect();
    EXPECT_EQ (attempts.size(), 1) << "a connected node opens no second link";
}

TEST (PeerConfigurationTests, AnnouncesUpdateTheNodeAndNotifyOnlyOnChange)
{
    int disconnected = 0;
    auto node = std::make_unique<Node> (SocketAddress ("127.0.0.2", 1), 77, NodeType::Server, "XSV (host)", nullptr,
                                        [&] (int id) { disconnected = id; });
    RecordingListener listener;
    node->addListener (&listener);
    // Adding the listener already sent it an update; clearing it leaves only announce-driven
    // updates to count.
    listener.updates.clear();

    // The new address and port are taken, yet update returns false and notifies nobody: changes to
    // them alone do not count.
    EXPECT_FALSE (node->update (announcementOver (false, -1)));
    EXPECT_TRUE (listener.updates.isEmpty()) << "a datagram announce without changes only refreshes";
    EXPECT_EQ (node->getDiscoveryPort(), 5000);
    EXPECT_EQ (node->getTcpAddress(), SocketAddress ("127.0.0.1", 4000));

    EXPECT_TRUE (node->update (announcementOver (true, 44)));
    EXPECT_EQ (listener.updates.size(), 1);
    EXPECT_TRUE (listener.updates.getLast().connected);
    EXPECT_EQ (node->getConnectionId(), 44);

    EXPECT_FALSE (node->update (announcementOver (true, 45))) << "a second announce does not reconnect";
    EXPECT_EQ (node->getConnectionId(), 44);
    EXPECT_EQ (listener.updates.size(), 1);

    // A new name alone counts as a change and notifies the listener.
    node->update (announcementOver (true, 44, "Renamed"));
    EXPECT_EQ (listener.updates.size(), 2);
    EXPECT_EQ (node->getName(), "Renamed");

    node->connectionLost();
    EXPECT_FALSE (node->isConnected());
    EXPECT_EQ (listener.updates.size(), 3);
    EXPECT_EQ (node->getConnectionId(), 44) << "the id is kept after the link ends";

    node->disconnect();
    // disconnect passes the kept id 44 to the callback even though the link was already lost.
    EXPECT_EQ (disconnected, 44);
    EXPECT_EQ (node->toString(), "Node Id:77 name: Renamed connected: 0");

    node.reset();
    // Destroying the node calls nodeDestroyed on the listener still registered.
    EXPECT_EQ (listener.destroyed, 1);
}

// A node built from an announce takes the sender's identity and ports from the message, and is
// connected with the announce's link only when the announce came over TCP.
TEST (PeerConfigurationTests, NodeBuiltFromAnAnnounce)
{
    struct Case
    {
        // 1 marks an announce received over TCP; 0 here gives a node without a link and id -1.
        int transport;
        int connectionId;
        bool connected;
        int expectedConnectionId;
    };

    for (const auto& c : {Case{1, 43, true, 43}, Case{0, 43, false, -1}})
    {
        AnnounceMessage announce;
        announce.nodeId = 77;
        announce.nodeType = NodeType::Server;
        announce.name = "XSV (host)";
        announce.discoveryPort = 5000;
        announce.tcpPort = 4000;
        announce.peerAddress = "127.0.0.3";
        announce.transport = c.transport;
        announce.connectionId = c.connectionId;

        int disconnected = 0;
        const auto before = juce::Time::currentTimeMillis();
        Node node (announce, nullptr, [&] (int id) { disconnected = id; });
        const auto after = juce::Time::currentTimeMillis();

        EXPECT_EQ (node.getNodeId(), 77) << c.transport;
        EXPECT_EQ (node.getNodeType(), NodeType::Server) << c.transport;
        EXPECT_EQ (node.getName(), "XSV (host)") << c.transport;
        EXPECT_EQ (node.getDiscoveryPort(), 5000) << c.transport;
        // The TCP address pairs the sender's peer address with the announced TCP port.
        EXPECT_EQ (node.getTcpAddress(), SocketAddress ("127.0.0.3", 4000)) << c.transport;
        EXPECT_EQ (node.isConnected(), c.connected) << c.transport;
        EXPECT_EQ (node.getConnectionId(), c.expectedConnectionId) << c.transport;
        // The last-seen time is set at construction, between the two clock readings.
        EXPECT_GE (node.getLastSeenTime(), before) << c.transport;
        EXPECT_LE (node.getLastSeenTime(), after) << c.transport;

        // A node without a link has nothing to close.
        node.disconnect();
        // For the TCP case the callback gets 43; without a link it is not called and the value
        // stays 0.
        EXPECT_EQ (disconnected, c.connected ? c.expectedConnectionId : 0) << c.transport;
    }
}
