/*
 * Tests how incoming OSC messages become CorvaneRemoteCommand values and where they are delivered.
 * The first tests check how a command word, parameter and values are taken from a message's
 * arguments, and how CorvaneOSCPatternMatcher applies OSC wildcards, including patterns built to
 * make naive matching explode. The fixture then announces a peer node on a known connection and
 * delivers encoded packets through a MessageClientMap to a CorvaneOSCReceiver. Each test checks
 * which command handlers, address listeners and set handlers are called, and with which node id,
 * index and connection. Malformed packets must reach none of them.
 */
#include "OscTestHelpers.h"
#include "core/NetworkMessage.h"
#include "nodes/AnnounceMessage.h"
#include "osc/CorvaneOSCPatternMatcher.h"
#include "osc/CorvaneOSCReceiver.h"

#include <gtest/gtest.h>

using namespace corvane::network;

using corvane::network::test::oscMessage;

//==============================================================================
struct RemoteCommandCase
{
    const char* name;
    juce::OSCMessage message;
    CorvaneRemoteCommand::Command command;
    const char* parameter;
    // Values expected after the command word and any parameter. A float argument compares equal to
    // the double in this list.
    std::vector<juce::var> values;
};

TEST (OscRemoteCommand, ParsesCommandParameterAndValues)
{
    using C = CorvaneRemoteCommand;
    // The rows show the parsing rules. The first argument is always consumed, and it counts as a
    // command only when it is exactly "set", "info" or "get". A following string becomes the
    // parameter only when more arguments come after it. Blobs are dropped from the values.
    const RemoteCommandCase cases[] = {
        {"set with parameter and float",
         oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Vol"), 0.5f}),
         C::set,
         "Vol",
         {0.5}},
        {"info with parameter and int",
         oscMessage ("/a", {juce::String ("info"), juce::String ("gain"), 3}),
         C::info,
         "gain",
         {3}},
        {"info with one word keeps it as a value",
         oscMessage ("/a", {juce::String ("info"), juce::String ("gain")}),
         C::info,
         "",
         {"gain"}},
        {"other letter case is no command",
         oscMessage ("/a", {juce::String ("SET"), juce::String ("Vol"), 0.5f}),
         C::notACommand,
         "",
         {"Vol", 0.5}},
        {"get with a word keeps it as a value",
         oscMessage ("/a", {juce::String ("get"), juce::String ("Vol")}),
         C::get,
         "",
         {"Vol"}},
        {"numbers after the command",
         oscMessage ("/a", {juce::String ("get"), 7, 1.5f, juce::String ("x")}),
         C::get,
         "",
         {7, 1.5, "x"}},
        {"blobs are skipped",
         oscMessage ("/a", {juce::String ("set"), juce::MemoryBlock (2), 4, juce::MemoryBlock (1)}),
         C::set,
         "",
         {4}},
        {"a first argument that is no text", oscMessage ("/a", {5, 6}), C::notACommand, "", {6}},
        {"no arguments", oscMessage ("/a", {}), C::notACommand, "", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 77 is passed in as the sending node id and must come back unchanged in nodeId.
        const CorvaneRemoteCommand command (c.message, 77);

        EXPECT_EQ (command.command, c.command);
        // isValidCommand must be false only for notACommand.
        EXPECT_EQ (command.isValidCommand(), c.command != C::notACommand);
        EXPECT_EQ (command.parameter, c.parameter);
        EXPECT_EQ (std::vector<juce::var> (command.values.begin(), command.values.end()), c.values);
        EXPECT_EQ (command.nodeId, 77);
        EXPECT_EQ (command.addressPattern, c.message.getAddressPattern());
    }
}

//==============================================================================
struct PatternCase
{
    const char* pattern;
    const char* address;
    bool matches;
};

TEST (OscPatternMatcher, MatchesByOscRules)
{
    // The rows pin the matching rules. '*' and '?' never cross a '/'. A trailing '-' in brackets
    // is literal. A brace list may hold an empty choice. An unclosed bracket or brace never
    // matches.
    const PatternCase cases[] = {
        {"/mix/1", "/mix/1", true},
        {"/mix/1", "/mix/2", false},
        {"/mix/*", "/mix/12", true},
        {"/mix/*", "/mix", false},
        {"/*/1", "/mix/1", true},
        {"/mix/*", "/mix/1/Vol", false},
        {"/m?x/1", "/mix/1", true},
        {"/m?x/1", "/mx/1", false},
        {"/mix/[1-3]", "/mix/2", true},
        {"/mix/[1-3]", "/mix/4", false},
        {"/mix/[!1-3]", "/mix/4", true},
        {"/mix/[!1-3]", "/mix/2", false},
        {"/mix/[a-]", "/mix/-", true},
        {"/mix/{in,out}put", "/mix/output", true},
        {"/mix/{in,out}put", "/mix/put", false},
        {"/mix/{,x}1", "/mix/1", true},
        {"/mix/*[0-9]", "/mix/abc7", true},
        {"/mix/*1*", "/mix/a1b", true},
        {"/mix/[1-3", "/mix/2", false},
        {"/mix/{in,out", "/mix/in", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pattern) + " vs " + c.address);
        EXPECT_EQ (
            CorvaneOSCPatternMatcher::matches (juce::OSCAddressPattern (c.pattern), juce::OSCAddress (c.address)),
            c.matches);
    }
}

TEST (OscPatternMatcher, HostilePatternsNeitherOverflowTheStackNorHang)
{
    // JUCE's own matcher recurses once per wildcard (a long run of '*' overflows the stack) and
    // tries every way to split the address between wildcards (exponential time).
    const auto repeat = [] (const char* text, int count) { return juce::String::repeatedString (text, count); };

    // A hundred thousand stars must still match. If each star cost a stack frame, this line would
    // crash the test.
    EXPECT_TRUE (CorvaneOSCPatternMatcher::matchesSymbol (repeat ("*", 100000), "abcdefghij"));
    // Each '{,}' offers two empty choices, so trying every combination would mean 2^20000 paths.
    // The trailing x makes the answer false.
    EXPECT_FALSE (CorvaneOSCPatternMatcher::matchesSymbol (repeat ("{,}", 20000) + "x", "abcdefghij"));
    // Two thousand "*a" groups end in a 'b' that the address lacks. A backtracking search would
    // try a vast number of ways to split the 24 a's before failing.
    EXPECT_FALSE (CorvaneOSCPatternMatcher::matchesSymbol (repeat ("*a", 2000) + "b", "aaaaaaaaaaaaaaaaaaaaaaaa"));
    // Ten "?*" pairs need at least ten characters, which the 24 a's provide, so this must match.
    EXPECT_TRUE (CorvaneOSCPatternMatcher::matchesSymbol (repeat ("?*", 10), "aaaaaaaaaaaaaaaaaaaaaaaa"));
}

//==============================================================================
class OscReceiverTest : public ::testing::Test
{
protected:
    // The connection the peer announces on. Packets from any other connection have no known
    // sending node.
    static constexpr int peerConnection = 43;
    static constexpr juce::int64 peerNodeId = 77;

    struct RecordingListener : CorvaneOSCReceiver::ListenerWithOSCAddress
    {
        void netMessageReceived (const CorvaneRemoteCommand& command, int index, int connectionId) override
        {
            calls.push_back ({command.addressPattern.toString(), index, connectionId});

            if (onCall)
                onCall();
        }

        struct Call
        {
            juce::String pattern;
            int index;
            int connectionId;
            bool operator== (const Call& o) const
            {
                return pattern == o.pattern && index == o.index && connectionId == o.connectionId;
            }
        };

        std::vector<Call> calls;
        std::function<void()> onCall;
    };

    OscReceiverTest()
    {
        nodes.init (
            map, [] (int) { return true; }, nullptr, [] (int) {});

        // Announcing node 77 on connection 43 is what lets the receiver give commands from that
        // connection a node id.
        AnnounceMessage announce;
        announce.nodeId = peerNodeId;
        announce.nodeType = NodeType::ControlClient;
        announce.name = "peer";
        announce.peerAddress = "127.0.0.1";
        announce.transport = 1;
        announce.connectionId = peerConnection;
        nodes.handleAnnounceMessage (announce);
    }

    // Encodes the message as a packet and hands it to the map as if it arrived on the given
    // connection, which defaults to the peer's.
    void deliver (const juce::OSCMessage& message, int connectionId = peerConnection)
    {
        auto payload = test::encodePacket (message);
        test::deliverPacket (map, payload, connectionId);
    }

    // Delivers raw bytes without encoding them, so malformed packets can be sent.
    void deliverBytes (NetworkMessage& payload) { test::deliverPacket (map, payload, peerConnection); }

    NodeState local{1, NodeType::Server, "local"};
    NodeStateManager nodes{local};
    MessageClientMap map;
    // C++ builds members in declaration order, so nodes and map exist before the receiver that is
    // given them.
    CorvaneOSCReceiver receiver{nodes, map};
};

TEST_F (OscReceiverTest, CommandHandlersLearnTheSendingNode)
{
    std::vector<std::pair<long long, int>> seen;
    receiver.registerCommandHandler (CorvaneRemoteCommand::set, [&] (const CorvaneRemoteCommand& c, int connection)
                                     { seen.emplace_back (c.nodeId, connection); });

    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Vol"), 0.5f}));
    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Vol"), 0.5f}), 99);
    deliver (oscMessage ("/mix/1", {juce::String ("get")}));

    // -1 marks a sender on a connection with no announced node. The "get" message never reaches
    // the set handler.
    const std::vector<std::pair<long long, int>> expected{{peerNodeId, peerConnection}, {-1, 99}};
    EXPECT_EQ (seen, expected);

    // Registering nullptr removes the handler, so the next delivery adds nothing.
    receiver.registerCommandHandler (CorvaneRemoteCommand::set, nullptr);
    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Vol"), 0.5f}));
    EXPECT_EQ (seen.size(), 2u);
}

TEST_F (OscReceiverTest, ListenersHearTheAddressesTheirPatternMatches)
{
    RecordingListener first, second;
    receiver.addListener (&first, {juce::OSCAddress ("/mix/1"), 1});
    receiver.addListener (&first, {juce::OSCAddress ("/mix/1"), 1}); // the same entry again is ignored
    receiver.addListener (&second, {juce::OSCAddress ("/mix/2"), 2});

    deliver (oscMessage ("/mix/*", {juce::String ("get")}));
    deliver (oscMessage ("/mix/1", {juce::String ("get")}));
    deliver (oscMessage ("/out/1", {juce::String ("get")}));

    using Call = RecordingListener::Call;
    EXPECT_EQ (first.calls, (std::vector<Call>{{"/mix/*", 1, peerConnection}, {"/mix/1", 1, peerConnection}}));
    EXPECT_EQ (second.calls, (std::vector<Call>{{"/mix/*", 2, peerConnection}}));
}

TEST_F (OscReceiverTest, RemovingAListenerTakesItsFirstEntry)
{
    RecordingListener listener;
    receiver.addListener (&listener, {juce::OSCAddress ("/a"), 1});
    receiver.addListener (&listener, {juce::OSCAddress ("/b"), 2});
    receiver.removeListener (&listener);

    deliver (oscMessage ("/*", {juce::String ("get")}));

    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].index, 2);
}

TEST_F (OscReceiverTest, AListenerMayRemoveAnotherWhileBeingCalled)
{
    RecordingListener first, second;
    // Removing the second listener while the first is being called must stop the second one from
    // being called for this same delivery.
    first.onCall = [&] { receiver.removeListener (&second); };
    receiver.addListener (&first, {juce::OSCAddress ("/a"), 1});
    receiver.addListener (&second, {juce::OSCAddress ("/a"), 1});

    deliver (oscMessage ("/a", {juce::String ("get")}));

    EXPECT_EQ (first.calls.size(), 1u);
    EXPECT_TRUE (second.calls.empty());
}

TEST_F (OscReceiverTest, SetHandlersHearSetsOfTheirParameterPath)
{
    std::vector<juce::var> values;
    receiver.registerSetMsgHandler (juce::OSCAddress ("/mix/1/Vol"),
                                    [&] (const CorvaneRemoteCommand& c, int) { values.push_back (c.values[0]); });
    // A second handler for the same path is ignored, and the first one stays in place.
    receiver.registerSetMsgHandler (juce::OSCAddress ("/mix/1/Vol"),
                                    [&] (const CorvaneRemoteCommand&, int) { ADD_FAILURE() << "second handler"; });

    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Vol"), 0.5f}));
    deliver (oscMessage ("/mix/*", {juce::String ("set"), juce::String ("Vol"), 0.25f}));
    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Vol")}));       // no value
    deliver (oscMessage ("/mix/1", {juce::String ("get"), juce::String ("Vol"), 1.0f})); // not a set
    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Gain"), 1.0f}));
    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("V l"), 1.0f})); // not an address

    // Only the two complete sets of "Vol" arrive. A set with no value, a "get", another parameter,
    // and a parameter that cannot form an address are all dropped.
    EXPECT_EQ (values, (std::vector<juce::var>{0.5, 0.25}));

    receiver.removeSetMsgHandler (juce::OSCAddress ("/mix/1/Vol"));
    deliver (oscMessage ("/mix/1", {juce::String ("set"), juce::String ("Vol"), 0.5f}));
    EXPECT_EQ (values.size(), 2u);
}

TEST_F (OscReceiverTest, MalformedPacketsAndBundlesReachNobody)
{
    int calls = 0;
    receiver.registerCommandHandler (CorvaneRemoteCommand::notACommand,
                                     [&] (const CorvaneRemoteCommand&, int) { ++calls; });

    // Bytes the codec rejects, plus a single byte, must be dropped without any call, even to the
    // catch-all handler for notACommand.
    for (const char* hex : {"2F610000 2C000000 00000000", "2F610000 2C780000", "2F610000 2C720000 01020304", "2F",
                            "2F6D6978 AFDD3919 6F6C0000 2C000000"})
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (hex);
        NetworkMessage buffer (bytes.getData(), bytes.getSize());
        deliverBytes (buffer);
    }

    EXPECT_EQ (calls, 0);

    // A bundle never arrives as message 47 (its type byte is '#'), but the receiver ignores one too.
    juce::MemoryBlock bundle;
    bundle.loadFromHexString ("2362756E 646C6500 00000000 00000001 00000008 2F610000 2C000000");
    CorvaneOSCMessage packet;
    packet.rawData = bundle;
    packet.rawSize = bundle.getSize();
    receiver.handlePacket (packet);
    EXPECT_EQ (calls, 0);

    // A well-formed message with no arguments parses as notACommand, so this single call shows the
    // handler itself works.
    deliver (oscMessage ("/a", {}));
    EXPECT_EQ (calls, 1);
}

TEST_F (OscReceiverTest, DestroyingTheReceiverUnregistersItsPacketHandler)
{
    {
        CorvaneOSCReceiver second{nodes, map};
        EXPECT_TRUE (map.hasHandler (CorvaneOSCMessage::messageType));
    }

    // Unregistering goes by message type. Once the inner receiver is destroyed the map reports no
    // handler, even though the fixture's receiver is still alive.
    EXPECT_FALSE (map.hasHandler (CorvaneOSCMessage::messageType));
}
