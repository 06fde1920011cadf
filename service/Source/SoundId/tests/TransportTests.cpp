// The SoundID link's transport with raw loopback clients: connection ids, delivery of requests
// on the message thread, replies to one connection, and what hostile or broken input gets.

#include "LinkFixture.h"

#include "testing/LogCapture.h"

#include <algorithm>

using namespace Corvane::VexaSoundId;
using namespace Corvane::VexaSoundId::test;
using corvane::test::LogCapture;
namespace wire = corvane::test::soundid;

namespace
{
// A type-112 payload with one text; it reaches handlers as a ProfileMessage, and its prefixes are
// the cut payloads below.
wire::Bytes profileRequest (const std::string& json)
{
    return wire::join ({wire::header (112), wire::text (json)});
}

// A type-110 payload with one 32-bit value. It reaches handlers as a MeasurementSetupMessage and
// is also the exact payload of such a reply, which is why replies are compared with it.
wire::Bytes measurementRequest (std::uint32_t value)
{
    return wire::join ({wire::header (110), wire::u32 (value)});
}

/** How many of the requests `sync` sends have been handled. */
size_t syncsHandled (const LinkFixture& link)
{
    // Only measurement requests carrying the marker 0xFEED count, so handled requests with any
    // other value never satisfy sync.
    return (size_t) std::count_if (link.handled.begin(), link.handled.end(),
                                   [] (const Handled& h)
                                   {
                                       const auto* setup =
                                           dynamic_cast<const MeasurementSetupMessage*> (h.message.get());
                                       return setup != nullptr && setup->value == 0xFEEDu;
                                   });
}

/** Sends a last, valid request and waits for it: everything sent before has been handled. (It
    waits for that request itself: a request sent before may still be on its way when this
    starts, and its arrival is not the sign.) */
void sync (LinkFixture& link, RawSoundIdClient& client)
{
    // Counted before sending, so marker requests handled in earlier syncs do not end the wait.
    const auto before = syncsHandled (link);
    ASSERT_TRUE (client.send (wire::frame (measurementRequest (0xFEED))));
    ASSERT_TRUE (pumpUntil ([&] { return syncsHandled (link) > before; }));
    // The marker is the newest handled message, so nothing handled arrived after it.
    EXPECT_EQ (link.handled.back().as<MeasurementSetupMessage>().value, 0xFEEDu);
}
} // namespace

TEST (TransportTests, RequestEdgeCases)
{
    // Each case gives a payload, whether a handler should run and, if so, a check on the message
    // it got.
    struct Case
    {
        const char* name;
        wire::Bytes payload;
        bool handled; ///< whether a handler runs for it
        std::function<bool (const Handled&)> check;
    };

    const std::vector<Case> cases{
        {"header status, version and sequence set are read past",
         wire::join ({wire::header (112, 3, 77, 123456), wire::text ("{}")}), true,
         [] (const Handled& h) { return h.as<ProfileMessage>().profileJson == "{}"; }},
        {"a text of count 1 is empty", wire::join ({wire::header (111), wire::text ("")}), true,
         [] (const Handled& h) { return h.as<SpeakerGainMessage>().speakerGainJson.isEmpty(); }},
        {"UTF-8 text arrives whole", wire::join ({wire::header (115), wire::text ("\xc3\xa9t\xc3\xa9")}), true,
         [] (const Handled& h) {
             return h.as<ExportAbortedMessage>().reason == juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9"));
         }},
        {"type 115 is handled like any other", wire::join ({wire::header (115), wire::text ("cancelled")}), true,
         [] (const Handled& h) { return h.as<ExportAbortedMessage>().reason == "cancelled"; }},
        {"main-link type 108 is dropped", wire::join ({wire::header (108), wire::u32 (1)}), false, {}},
        {"main-link type 109 is dropped", wire::join ({wire::header (109), wire::u32 (1)}), false, {}},
        {"a text count beyond the payload is dropped",
         wire::join ({wire::header (112), wire::u32 (100), {'{', '}', 0}}),
         false,
         {}},
        {"a byte count beyond the payload is dropped",
         wire::join ({wire::header (113), wire::u32 (0xFFFFFFF0), {1, 2}}),
         false,
         {}},
        {"malformed UTF-8 text is dropped", wire::join ({wire::header (115), {0, 0, 0, 3, 0xE0, 0xA0, 0}}), false, {}},
        {"an empty payload is dropped", {}, false, {}},
    };

    LinkFixture link;
    auto client = link.connect();

    // Every case shares one connection, so a case that closed it would fail all later ones as
    // well.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = link.handled.size();
        ASSERT_TRUE (client->send (wire::frame (c.payload)));
        sync (link, *client);
        // The sync request always adds one; a handled case adds one more. With 3 handled before, a
        // handled case gives 5 and a dropped one gives 4.
        ASSERT_EQ (link.handled.size(), before + (c.handled ? 2 : 1));

        if (c.handled)
        {
            // The case's message was sent before the sync request, so it sits at index before.
            EXPECT_TRUE (c.check (link.handled[before]));
        }
    }

    EXPECT_FALSE (client->isClosedByServer()) << "bad requests leave the connection open";
    EXPECT_EQ (client->getNumBufferedBytes(), 0u) << "the transport itself never replies";
}

TEST (TransportTests, TwoProgramsAtOnceAreEachAcceptedAndAnswered)
{
    LinkFixture link;
    auto first = link.connect();
    auto second = link.connect();
    // Ids are recorded in connect order, so the two clients got 42 and 43.
    EXPECT_EQ (link.accepted, (std::vector<int>{42, 43})) << "ids count from 42";

    first->send (wire::frame (measurementRequest (1)));
    second->send (wire::frame (measurementRequest (2)));
    ASSERT_TRUE (pumpUntil ([&] { return link.handled.size() == 2; }));

    for (const auto& h : link.handled)
    {
        // Each reply copies the request's value and goes to the id the request carried, so the
        // value tells which connection it reached.
        MeasurementSetupMessage reply;
        reply.value = h.as<MeasurementSetupMessage>().value;
        link.controller.sendMessage (reply, h.message->connectionId);
    }

    const auto firstReply = LinkFixture::awaitFrame (*first), secondReply = LinkFixture::awaitFrame (*second);
    ASSERT_TRUE (firstReply.has_value() && secondReply.has_value());
    EXPECT_EQ (wire::payloadOf (*firstReply), measurementRequest (1)) << "each reply went to the connection that asked";
    EXPECT_EQ (wire::payloadOf (*secondReply), measurementRequest (2));
}

TEST (TransportTests, StartTwiceKeepsOneListenerAndStopTwiceIsHarmless)
{
    LinkFixture link;
    const auto port = link.port();
    EXPECT_GT (port, 0);
    EXPECT_LE (port, 65535);
    // A second start still succeeds and the port is unchanged, so no second listener was opened.
    EXPECT_TRUE (link.controller.start ("127.0.0.1"));
    EXPECT_EQ (link.port(), port);

    auto client = link.connect();
    // Stop closes the listener and every connection: port 0, no connections, and the client sees
    // the close.
    link.controller.stop();
    EXPECT_FALSE (link.controller.isStarted());
    EXPECT_EQ (link.port(), 0);
    EXPECT_EQ (link.controller.getNumConnections(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return client->isClosedByServer(); }));
    // A second stop on a stopped controller should change nothing.
    link.controller.stop();

    ASSERT_TRUE (link.controller.start ("127.0.0.1")) << "a stopped controller starts again";
    auto again = link.connect();
    // The terminated connections' threads ended within stop: whatever they posted arrives in one
    // round of posted messages.
    ASSERT_TRUE (corvane::test::pumpPosted());
    EXPECT_TRUE (link.closed.empty()) << "connections terminated by stop report no loss";
}

TEST (TransportTests, ConnectionIdsStartAt42AndWrapToZero)
{
    LinkFixture link;
    auto a = link.connect();
    // Forces the counter near the top of the int range so the next two accepts show the wrap.
    link.controller.setNextConnectionId (0x7FFFFFFE);
    auto b = link.connect();
    auto c = link.connect();
    // b gets the forced id and c gets 0: the id after 0x7FFFFFFE is 0, not 0x7FFFFFFF.
    EXPECT_EQ (link.accepted, (std::vector<int>{42, 0x7FFFFFFE, 0}));
}

TEST (TransportTests, APayloadCutAtAnyByteIsDroppedAndTheConnectionStays)
{
    LinkFixture link;
    auto client = link.connect();
    const auto whole = profileRequest ("{\"name\":\"room\"}");

    // Lengths 0 to size minus one, so the empty payload is sent too and no prefix is whole.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        const wire::Bytes cut (whole.begin(), whole.begin() + (std::ptrdiff_t) length);
        ASSERT_TRUE (client->send (wire::frame (cut)));
    }

    // The sync request goes after all the cut frames on the same connection, so when it is handled
    // they have all been read.
    sync (link, *client);
    // The single handled message is the sync request itself.
    EXPECT_EQ (link.handled.size(), 1u) << "no cut payload reached a handler";

    ASSERT_TRUE (client->send (wire::frame (whole)));
    ASSERT_TRUE (pumpUntil ([&] { return link.handled.size() == 2; }));
    EXPECT_EQ (link.handled.back().as<ProfileMessage>().profileJson, "{\"name\":\"room\"}");
    EXPECT_FALSE (client->isClosedByServer());
}

TEST (TransportTests, AFrameOverTheCapClosesOnlyItsOwnConnection)
{
    LogCapture log;
    LinkFixture link;
    auto hostile = link.connect();
    auto honest = link.connect();
    // The hostile client connected first, so its id is the first accepted.
    const auto hostileId = link.accepted.front();

    // A block header announcing one byte more than the cap; nothing else needs to follow.
    const auto overCap = (std::uint32_t) NetworkController::maxFrameSize + 1;
    // The frame of an empty payload supplies the header; bytes 4 to 7 are then overwritten with
    // the announced size, lowest byte first.
    auto header = wire::frame ({});
    header.resize (8);
    header[4] = (std::uint8_t) overCap;
    header[5] = (std::uint8_t) (overCap >> 8);
    header[6] = (std::uint8_t) (overCap >> 16);
    header[7] = (std::uint8_t) (overCap >> 24);
    ASSERT_TRUE (hostile->send (header));

    ASSERT_TRUE (pumpUntil ([&] { return hostile->isClosedByServer(); }));
    // The loss is reported for the hostile id alone; the honest connection stays out of closed.
    ASSERT_TRUE (pumpUntil ([&] { return link.closed == std::vector<int>{hostileId}; }));
    EXPECT_TRUE (pumpUntil ([&] { return link.controller.getNumConnections() == 1; })) << "the lost one is destroyed";
    EXPECT_TRUE (log.contains ("invalid frame header")) << log.all();

    // The honest connection is still read and handled after its neighbour was cut off.
    sync (link, *honest);
    EXPECT_FALSE (honest->isClosedByServer());
}

TEST (TransportTests, AFrameAtTheCapIsDelivered)
{
    LinkFixture link;
    auto client = link.connect();

    // Block = 8-byte inner header + 26-byte message header + 4-byte count + text + 0 byte.
    const auto textLength = (size_t) NetworkController::maxFrameSize - 8 - 26 - 4 - 1;
    // With that many spaces the framed request is exactly the cap plus the 8-byte outer frame
    // header, as the next assertion checks.
    const std::string json (textLength, ' ');
    const auto framed = wire::frame (profileRequest (json));
    ASSERT_EQ (framed.size(), (size_t) NetworkController::maxFrameSize + 8);
    ASSERT_TRUE (client->send (framed));

    ASSERT_TRUE (pumpUntil ([&] { return link.handled.size() == 1; }));
    // The full length arriving shows that nothing was cut at the cap.
    EXPECT_EQ (link.handled[0].as<ProfileMessage>().profileJson.length(), (int) textLength);
    EXPECT_FALSE (client->isClosedByServer());
}

TEST (TransportTests, TheNinthConnectionIsClosedAtOnce)
{
    LogCapture log;
    LinkFixture link;
    std::vector<std::unique_ptr<RawSoundIdClient>> open;

    // Fills every place; each connect is accepted.
    for (int i = 0; i < NetworkController::maxConnections; ++i)
        open.push_back (link.connect());

    // Built straight on the port; the test then waits for the server to close it instead of for an
    // accept.
    RawSoundIdClient ninth (link.port());
    ASSERT_TRUE (pumpUntil ([&] { return ninth.isClosedByServer(); }));
    EXPECT_EQ (link.accepted.size(), 8u) << "the ninth never became a connection";
    EXPECT_TRUE (log.contains ("refused: 8 connections are open")) << log.all();

    // A place that frees up is taken again.
    open.front()->close();
    // Waits until the closed one is destroyed, so the next connect finds a free place.
    ASSERT_TRUE (pumpUntil ([&] { return link.controller.getNumConnections() == 7; }));
    // accepted now counts 9: the eight first ones, including the closed one, plus this one.
    auto tenth = link.connect();
    EXPECT_EQ (link.accepted.size(), 9u);

    // Index 0 is skipped because that client closed itself.
    for (size_t i = 1; i < open.size(); ++i)
        EXPECT_FALSE (open[i]->isClosedByServer()) << "client " << i;
}

TEST (TransportTests, HandlersRunOnTheMessageThreadInArrivalOrder)
{
    LinkFixture link;
    auto client = link.connect();
    wire::Bytes burst;

    // All 200 frames go out in one buffer and one send, so the server must split them and keep
    // their order.
    for (std::uint32_t i = 0; i < 200; ++i)
    {
        const auto f = wire::frame (measurementRequest (i));
        burst.insert (burst.end(), f.begin(), f.end());
    }

    ASSERT_TRUE (client->send (burst));
    ASSERT_TRUE (pumpUntil ([&] { return link.handled.size() == 200; }));

    for (std::uint32_t i = 0; i < 200; ++i)
    {
        EXPECT_EQ (link.handled[i].as<MeasurementSetupMessage>().value, i);
        // Each handler ran on the message thread, and index i holds value i, so arrival order was
        // kept.
        EXPECT_TRUE (link.handled[i].onMessageThread);
    }
}

TEST (TransportTests, AReplyOverOneMebibyteIsLoggedAndNotSent)
{
    LogCapture log;
    LinkFixture link;
    auto client = link.connect();
    const auto id = link.accepted.back();

    SpeakerGainMessage tooLarge;
    // 1048576 characters push the serialised reply past the writable size, which the log line
    // records.
    tooLarge.speakerGainJson = juce::String::repeatedString ("x", 1048576);
    link.controller.sendMessage (tooLarge, id);
    EXPECT_TRUE (log.contains ("stream too small for writing data")) << log.all();

    // Replies still flow, and the first to arrive is the small one: nothing went out before it.
    SpeakerGainMessage small;
    small.speakerGainJson = "{}";
    link.controller.sendMessage (small, id);
    const auto frame = LinkFixture::awaitFrame (*client);
    ASSERT_TRUE (frame.has_value());
    // The first frame is the small reply, type 111 with text "{}", so none of the large reply went
    // out.
    EXPECT_EQ (wire::payloadOf (*frame), wire::join ({wire::header (111), wire::text ("{}")}));
}

TEST (TransportTests, AReplyToAnUnknownOrLostConnectionSendsNothing)
{
    LinkFixture link;
    auto leaving = link.connect();
    const auto leftId = link.accepted.back();
    auto staying = link.connect();
    const auto stayingId = link.accepted.back();

    leaving->close();
    ASSERT_TRUE (pumpUntil ([&] { return link.closed == std::vector<int>{leftId}; }));

    MeasurementSetupMessage reply;
    reply.value = 1;
    // 999 was never accepted.
    link.controller.sendMessage (reply, 999);
    // leftId has been reported closed but may still be held by the controller; the same reply is
    // sent again once getConnection returns null, and neither send may reach a client.
    link.controller.sendMessage (reply, leftId);
    ASSERT_TRUE (pumpUntil ([&] { return link.controller.getConnection (leftId) == nullptr; }));
    link.controller.sendMessage (reply, leftId);

    reply.value = 2;
    // Only this reply should arrive at the staying client, as the check below shows.
    link.controller.sendMessage (reply, stayingId);
    const auto frame = LinkFixture::awaitFrame (*staying);
    ASSERT_TRUE (frame.has_value());
    EXPECT_EQ (wire::payloadOf (*frame), measurementRequest (2)) << "only the reply to a live id arrived";
}
