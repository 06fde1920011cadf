/*
 * Tests the UDP transport in two parts. One part is how UDPClient derives and prunes its list of
 * broadcast destinations. The other is datagram delivery from a UDPClient to a UDPServer bound on
 * loopback. A RecordingDispatcher keeps every message the server dispatches, and pumpUntil waits
 * for it.
 */
#include "LoopbackPeers.h"

#include "transport/UDPClient.h"
#include "transport/UDPServer.h"

using namespace corvane::network;
using namespace corvane::network::test;
using corvane::test::pumpUntil;

namespace
{
// Starts from the same message that received builds and sets peerAddress, so sendMessage has a
// destination to resolve.
NetworkMessage to (const juce::String& address, const Bytes& payload)
{
    auto message = received (payload);
    message.peerAddress = address;
    return message;
}

juce::Array<juce::IPAddress> ips (std::initializer_list<const char*> texts)
{
    juce::Array<juce::IPAddress> result;

    for (auto* t : texts)
        result.add (juce::IPAddress (t));

    return result;
}
} // namespace

TEST (DatagramTests, BroadcastDestinationsFollowThePrivateNetworkSizes)
{
    EXPECT_EQ (
        UDPClient::buildBroadcastAddresses (ips ({"10.1.2.3", "172.20.0.5", "172.40.0.5", "192.168.7.9", "127.0.0.1"})),
        juce::StringArray ({"10.1.255.255", "172.20.255.255", "172.40.0.5", "192.168.7.255", "127.0.0.1"}));
}

TEST (DatagramTests, DatagramsTravelOverLoopback)
{
    RecordingDispatcher dispatcher;
    UDPServer server (65000);
    // Before start the server reports -1.
    EXPECT_EQ (server.getBoundPort(), -1);
    // Port 0 lets the system choose a free port, and getBoundPort then reads back the one it
    // chose.
    ASSERT_TRUE (server.start (0, "127.0.0.1", &dispatcher));
    const auto port = server.getBoundPort();
    ASSERT_GT (port, 0);

    UDPClient client (juce::StringArray{"127.0.0.1"});
    EXPECT_FALSE (client.isBound());
    client.sendMessage (to ("127.0.0.1", bytes ({1})), port, false); // no socket yet: nothing
    ASSERT_TRUE (client.bindToPort (0, "127.0.0.1"));
    EXPECT_TRUE (client.isBound());

    client.sendMessage (to ("", bytes ({2})), port, false); // no destination: nothing
    client.sendMessage (to ("127.0.0.1", bytes ({107, 9, 9})), port, false);
    // With the broadcast flag set, the datagram goes to each address in the client's list and the
    // message's own address is not used.
    client.sendMessage (to ("ignored", bytes ({100})), port, true); // to the broadcast list

    // Exactly two of the four sends arrive: the one before binding and the one with an empty
    // address are dropped.
    ASSERT_TRUE (pumpUntil ([&] { return dispatcher.size() == 2; }));
    const auto first = dispatcher.get (0);
    EXPECT_EQ (Bytes (first.data.begin(), first.data.end()), bytes ({107, 9, 9}));
    EXPECT_EQ (first.peerAddress, "127.0.0.1");
    EXPECT_EQ (first.transport, 0);
    // The second arrival is the one-byte broadcast.
    EXPECT_EQ (dispatcher.get (1).size, 1u);

    // A datagram of 0 bytes is not dispatched; the next one is.
    juce::DatagramSocket raw;
    EXPECT_EQ (raw.write ("127.0.0.1", port, "", 0), 0);
    client.sendMessage (to ("127.0.0.1", bytes ({5})), port, false);
    // Reaching three proves that the empty datagram was skipped and the server kept receiving.
    ASSERT_TRUE (pumpUntil ([&] { return dispatcher.size() == 3; }));
    EXPECT_EQ (dispatcher.get (2).size, 1u);

    server.stop();
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (server.getBoundPort(), -1);
}

TEST (DatagramTests, FailingBroadcastDestinationsLeaveTheList)
{
    UDPClient client (juce::StringArray{"127.0.0.1", "0.0.0.0", "127.0.0.2"});
    ASSERT_TRUE (client.bindToPort (0, "127.0.0.1"));

    // Port 0 is refused by the system for every destination; the null address is skipped.
    client.sendMessage (to ("", bytes ({1})), 0, true);
    // Each destination whose send fails is removed from the list, so only the skipped null address
    // remains.
    EXPECT_EQ (client.getBroadcastAddresses(), juce::StringArray ({"0.0.0.0"}));
}

TEST (DatagramTests, StoppingAReceiverThatNeverStartedReturnsAtOnce)
{
    UDPServer server (100);
    server.stop();
    EXPECT_FALSE (server.isRunning());
}

TEST (DatagramTests, ConfigurationChoosesTheBroadcastList)
{
    NetworkConfiguration loopback ("_servus._test");
    loopback.applyLoopbackSettings();
    // The loopback settings leave no broadcast destinations.
    EXPECT_TRUE (UDPClient::createFor (loopback)->getBroadcastAddresses().isEmpty());

    loopback.broadcastAddresses = {"127.0.0.1"};
    EXPECT_EQ (UDPClient::createFor (loopback)->getBroadcastAddresses(), juce::StringArray ({"127.0.0.1"}));
}
