/*
 * Checks the item server's wire protocol by sending hand-built frames from RawLinkPeer connections
 * and comparing each reply byte for byte with a frame built by the same helpers. Each frame is a
 * length word, a four-character type and then 32-bit fields, so a field can be read back by
 * offset. Each test starts a RunningServer with a prepared cache. It checks the replies, the
 * unsolicited frames sent to other subscribers and the lines that RecordingServerDelegate records.
 * Some tests use the library client instead, or run code on the server thread through runOnServer.
 */
#include "RecordingClient.h"
#include "RunningServer.h"

#include "comms/ItemSerialization.h"
#include "logging/Configurator.h"
#include "testing/renderer/RawLinkPeer.h"
#include "testing/renderer/RendererBytes.h"

#include <gtest/gtest.h>

using namespace Dolby::Comms;
using corvane::test::RawLinkPeer;
namespace bytes = corvane::test::RendererBytes;

namespace
{
// A HELLO frame: two fixed leading words, the protocol major and minor version, then the padded
// client name. The server answers with ClId or ProE.
std::string hello (std::uint32_t major, std::uint32_t minor, const std::string& name = "Tester")
{
    return bytes::frame ("Cmms", bytes::u32 (0xDEADBEEF) + bytes::u32 (77) + bytes::u32 (major) + bytes::u32 (minor) +
                                     bytes::padded (name));
}

// Fields in the order request id, then item id; used for Subs and WIRq.
std::string request (const char* type, std::uint32_t requestId, std::uint32_t itemId)
{
    return bytes::frame (type, bytes::u32 (requestId) + bytes::u32 (itemId));
}

// A count followed by that many channel words; for example, {0, 5} becomes the three words 2, 0,
// 5.
std::string channelSet (const std::vector<std::uint32_t>& channels)
{
    std::string text = bytes::u32 (static_cast<std::uint32_t> (channels.size()));
    for (const auto channel : channels)
        text += bytes::u32 (channel);
    return text;
}

std::string accessRequest (const char* type, std::uint32_t requestId, std::uint32_t itemId,
                           const std::vector<std::uint32_t>& channels)
{
    return bytes::frame (type, bytes::u32 (requestId) + bytes::u32 (itemId) + channelSet (channels));
}

// The buffer is sized by GetSerializationSize before Serialize fills it in place.
std::string blobOf (const Item& item)
{
    std::string blob (ItemSerialization::GetSerializationSize (item), '\0');
    ItemSerialization::Serialize (item, blob.data(), blob.size());
    return blob;
}

/** WRITE_REQ with one entry per item, under each item's channel. */
std::string writeRequest (std::uint32_t requestId, std::uint32_t itemId, const std::vector<const Item*>& items)
{
    // Request id, item id and entry count, then for each entry its channel index and its padded
    // blob. An empty list gives a count of 0, which the delegate records as "entries 0".
    std::string fields =
        bytes::u32 (requestId) + bytes::u32 (itemId) + bytes::u32 (static_cast<std::uint32_t> (items.size()));
    for (const Item* item : items)
        fields += bytes::u32 (static_cast<std::uint32_t> (item->GetChannelIndex())) + bytes::padded (blobOf (*item));
    return bytes::frame ("WrRq", fields);
}

// The error word comes before the item id, unlike the request frames, where the item id follows
// the request id.
std::string accessError (std::uint32_t requestId, std::uint32_t error, std::uint32_t itemId)
{
    return bytes::frame ("AccE", bytes::u32 (requestId) + bytes::u32 (error) + bytes::u32 (itemId));
}

// Holder values are signed but are sent as 32-bit words, so -1 becomes an all-ones word. In these
// tests 0 is a free channel, 1 a channel held by the asking client, 2 one held by another client,
// and -1 the reply for the item with no exclusive channels.
std::string writeInfo (std::uint32_t requestId, std::uint32_t itemId, const std::vector<std::int32_t>& holders)
{
    std::string fields =
        bytes::u32 (requestId) + bytes::u32 (itemId) + bytes::u32 (static_cast<std::uint32_t> (holders.size()));
    for (const auto holder : holders)
        fields += bytes::u32 (static_cast<std::uint32_t> (holder));
    return bytes::frame ("WInf", fields);
}

// Request id, status, item id and entry count, then the entries laid out as in writeRequest; used
// for Subd and Updd.
std::string itemList (const char* type, std::uint32_t requestId, std::uint32_t status, std::uint32_t itemId,
                      const std::vector<const Item*>& items)
{
    std::string fields = bytes::u32 (requestId) + bytes::u32 (status) + bytes::u32 (itemId) +
                         bytes::u32 (static_cast<std::uint32_t> (items.size()));
    for (const Item* item : items)
        fields += bytes::u32 (static_cast<std::uint32_t> (item->GetChannelIndex())) + bytes::padded (blobOf (*item));
    return bytes::frame (type, fields);
}

// Only the active layout varies: layout (1) is the cached value and layout (0) is the one written.
MonitoringSpeakerLayout layout (int active)
{
    MonitoringSpeakerLayout value;
    value.availableLayouts = {"5.1", "7.1.4"};
    value.activeLayout = active;
    value.isSwitchable = true;
    return value;
}

BinauralModeChannel binaural (unsigned long channel, int value)
{
    BinauralModeChannel item (channel);
    item.value = value;
    return item;
}

/** Item 8 (free), item 3 (exclusive), item 5 (server only), and items 2 and 4 with channels 0 and 1. */
std::vector<std::unique_ptr<Item>> smallCache()
{
    // Seven entries: items 2 and 4 each take two, one for channel 0 and one for channel 1.
    std::vector<std::unique_ptr<Item>> items;
    items.push_back (std::make_unique<MonitoringSpeakerLayout> (layout (1)));
    items.push_back (std::make_unique<Downmix>());
    items.push_back (std::make_unique<FrameRate>());
    items.push_back (std::make_unique<BinauralModeChannel> (binaural (0, 0)));
    items.push_back (std::make_unique<BinauralModeChannel> (binaural (1, 0)));
    items.push_back (std::make_unique<DynMetadataChannel> (0));
    items.push_back (std::make_unique<DynMetadataChannel> (1));
    return items;
}

/** Item 2 with all 128 channels. */
std::vector<std::unique_ptr<Item>> fullBinauralCache()
{
    // Gives 128 holder values in every WInf reply for item 2.
    std::vector<std::unique_ptr<Item>> items;
    for (unsigned long channel = 0; channel < BinauralModeChannel::CHANNEL_COUNT; ++channel)
        items.push_back (std::make_unique<BinauralModeChannel> (binaural (channel, 0)));
    return items;
}

/** Sends a frame and answers the frame the server sends back. */
std::string ask (RawLinkPeer& peer, const std::string& frame)
{
    // Uses EXPECT rather than ASSERT, so the next frame is still read after a failed send; callers
    // treat an empty reply as no reply.
    EXPECT_TRUE (peer.send (frame));
    return peer.nextFrame();
}
} // namespace

// All cases share one server, and each case opens a new connection. Client ids rise with every
// connection, refused ones included: connections 3 to 6 are refused, and the seventh gets ClId 7.
TEST (ItemServer, HelloAnswersByProtocolVersion)
{
    RunningServer running;
    struct Case
    {
        std::uint32_t major, minor;
        std::string answer;
        bool closes;
    };
    // Versions 0.x get ProE 8 and versions above 1.0 get ProE 7; in every ProE case the server
    // then closes the connection.
    const Case cases[] = {
        {1, 0, bytes::frame ("ClId", bytes::u32 (1)), false}, {1, 0, bytes::frame ("ClId", bytes::u32 (2)), false},
        {0, 9, bytes::frame ("ProE", bytes::u32 (8)), true},  {0, 0, bytes::frame ("ProE", bytes::u32 (8)), true},
        {1, 1, bytes::frame ("ProE", bytes::u32 (7)), true},  {2, 0, bytes::frame ("ProE", bytes::u32 (7)), true},
        {1, 0, bytes::frame ("ClId", bytes::u32 (7)), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.major) + "." + std::to_string (c.minor));
        RawLinkPeer peer (running.port());
        ASSERT_TRUE (peer.isConnected());
        EXPECT_EQ (ask (peer, hello (c.major, c.minor)), c.answer);
        if (c.closes)
            EXPECT_TRUE (peer.waitForClose());
        else // a second HELLO gets the same id again
            EXPECT_EQ (ask (peer, hello (1, 0)), c.answer);
    }
    // The accepted seventh connection is reported with the name from its HELLO. The refused sixth
    // one is reported as gone.
    EXPECT_TRUE (running.delegate->waitFor ("connected 7 Tester"));
    EXPECT_TRUE (running.delegate->waitFor ("disconnected 6"));
}

TEST (ItemServer, LibraryClientConnectsSubscribesAndSaysGoodbye)
{
    RunningServer running (smallCache());
    RunningClient client;
    ASSERT_TRUE (client.client.Connect ({"127.0.0.1", running.port()}));
    // The library client's own name is reported as the connection's name.
    ASSERT_EQ (client.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);
    EXPECT_TRUE (running.delegate->waitFor ("connected 1 Corvane VEXA"));

    client.client.Subscribe (MonitoringSpeakerLayout::ID);
    EXPECT_TRUE (client.client.waitFor ("layout 0 active 1 switchable: 5.1 7.1.4"));

    // BYE: the server closes at once, which ends the client's wait for the close.
    EXPECT_TRUE (client.client.Disconnect());
    EXPECT_TRUE (running.delegate->waitFor ("disconnected 1"));

    // BYE from a raw connection that never sent HELLO closes it too.
    RawLinkPeer peer (running.port());
    EXPECT_TRUE (peer.send (bytes::frame ("Bye!")));
    EXPECT_TRUE (peer.waitForClose());
}

// Each case gets a fresh server and connection, so holder state never carries over and the
// connection's client id is always 1.
TEST (ItemServer, RequestsAreAnsweredByCacheAndHolderState)
{
    const MonitoringSpeakerLayout newLayout = layout (0);
    const BinauralModeChannel channel5 (5);
    const Downmix downmix;
    const FrameRate frameRate;
    struct Case
    {
        const char* name;
        std::vector<std::string> before; // each gets one answer, which is skipped
        std::string request;
        std::string answer;
    };
    // Cases that depend on state set it up through their before frames. For example, "the failed
    // list changed nothing" first fails to acquire channels 0 and 5 of item 2, and then inspects
    // it to show both holders are still 0.
    const std::vector<Case> cases = {
        {"subscribe to an id not in the cache", {}, request ("Subs", 1, 9), accessError (1, 1, 9)},
        {"write without subscribing", {}, writeRequest (2, 8, {&newLayout}), accessError (2, 8, 8)},
        {"write beyond the cached channels",
         {request ("Subs", 1, 2)},
         writeRequest (3, 2, {&channel5}),
         accessError (3, 2, 2)},
        {"write an exclusive channel not acquired",
         {request ("Subs", 1, 3)},
         writeRequest (4, 3, {&downmix}),
         accessError (4, 7, 3)},
        {"write a server-only item",
         {request ("Subs", 1, 5)},
         writeRequest (5, 5, {&frameRate}),
         accessError (5, 7, 5)},
        {"write an id not in the cache", {}, writeRequest (6, 9, {}), accessError (6, 1, 9)},
        {"acquire a free item", {request ("Subs", 1, 8)}, accessRequest ("WARq", 7, 8, {0}), accessError (7, 4, 8)},
        {"acquire a server-only item",
         {request ("Subs", 1, 5)},
         accessRequest ("WARq", 8, 5, {0}),
         accessError (8, 4, 5)},
        {"acquire without subscribing", {}, accessRequest ("WARq", 9, 3, {0}), accessError (9, 8, 3)},
        {"acquire an unknown id", {}, accessRequest ("WARq", 10, 9, {0}), accessError (10, 1, 9)},
        {"acquire an exclusive channel",
         {request ("Subs", 1, 3)},
         accessRequest ("WARq", 11, 3, {0}),
         writeInfo (11, 3, {1})},
        {"acquire it again",
         {request ("Subs", 1, 3), accessRequest ("WARq", 2, 3, {0})},
         accessRequest ("WARq", 12, 3, {0}),
         accessError (12, 3, 3)},
        {"acquire a list with a channel out of range",
         {request ("Subs", 1, 2)},
         accessRequest ("WARq", 13, 2, {0, 5}),
         accessError (13, 2, 2)},
        {"the failed list changed nothing",
         {request ("Subs", 1, 2), accessRequest ("WARq", 2, 2, {0, 5})},
         request ("WIRq", 14, 2),
         writeInfo (14, 2, {0, 0})},
        {"acquire object channels the application allows",
         {request ("Subs", 1, 4)},
         accessRequest ("WARq", 21, 4, {0}),
         writeInfo (21, 4, {1, 0})},
        {"acquire object channels the application refuses",
         {request ("Subs", 1, 4)},
         accessRequest ("WARq", 22, 4, {0, 1}),
         accessError (22, 7, 4)},
        {"release a channel not held",
         {request ("Subs", 1, 3)},
         accessRequest ("WARl", 15, 3, {0}),
         accessError (15, 6, 3)},
        {"release on a free item",
         {request ("Subs", 1, 8)},
         accessRequest ("WARl", 16, 8, {0}),
         accessError (16, 4, 8)},
        {"release a held channel",
         {request ("Subs", 1, 3), accessRequest ("WARq", 2, 3, {0})},
         accessRequest ("WARl", 17, 3, {0}),
         writeInfo (17, 3, {0})},
        {"inspect without subscribing", {}, request ("WIRq", 18, 8), accessError (18, 8, 8)},
        {"inspect an id not in the cache", {}, request ("WIRq", 19, 9), accessError (19, 1, 9)},
        {"inspect a free item", {request ("Subs", 1, 8)}, request ("WIRq", 20, 8), writeInfo (20, 8, {-1})},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh server for each case keeps earlier acquisitions from changing later answers.
        RunningServer running (smallCache());
        RawLinkPeer peer (running.port()); // no HELLO: every request is served without one
        for (const auto& frame : c.before)
            ASSERT_FALSE (ask (peer, frame).empty());
        EXPECT_EQ (ask (peer, c.request), c.answer);
        // The connection stays: a subscription still gets its snapshot.
        const MonitoringSpeakerLayout cached = layout (1);
        EXPECT_EQ (ask (peer, request ("Subs", 99, 8)), itemList ("Subd", 99, 0, 8, {&cached}));
    }
}

// A connection that never subscribed gets error 8 for every request, even while another connection
// subscribes to the same item or holds its channel.
TEST (ItemServer, ClientThatNeverSubscribedIsRefusedWhileAnotherIsSubscribed)
{
    const MonitoringSpeakerLayout newLayout = layout (0);
    const Downmix downmix;
    struct Case
    {
        const char* name;
        std::vector<std::string> subscriberFirst; // each gets one answer, which is skipped
        std::string strangerRequest;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"write a free item", {request ("Subs", 1, 8)}, writeRequest (2, 8, {&newLayout}), accessError (2, 8, 8)},
        {"write an exclusive item", {request ("Subs", 1, 3)}, writeRequest (3, 3, {&downmix}), accessError (3, 8, 3)},
        {"acquire a free channel", {request ("Subs", 1, 3)}, accessRequest ("WARq", 4, 3, {0}), accessError (4, 8, 3)},
        {"acquire a channel the subscriber holds",
         {request ("Subs", 1, 3), accessRequest ("WARq", 2, 3, {0})},
         accessRequest ("WARq", 5, 3, {0}),
         accessError (5, 8, 3)},
        {"release", {request ("Subs", 1, 3)}, accessRequest ("WARl", 6, 3, {0}), accessError (6, 8, 3)},
        {"inspect", {request ("Subs", 1, 3)}, request ("WIRq", 7, 3), accessError (7, 8, 3)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunningServer running (smallCache());
        RawLinkPeer subscriber (running.port());
        RawLinkPeer stranger (running.port());
        for (const auto& frame : c.subscriberFirst)
            ASSERT_FALSE (ask (subscriber, frame).empty());
        EXPECT_EQ (ask (stranger, c.strangerRequest), c.answer);
        // Offset 12 of a Subs frame is its item id: the length word, the type and the request id
        // come first.
        const std::uint32_t item = bytes::wordAt (c.subscriberFirst.front(), 12);
        // Offset 4, twelve bytes long: type, request id and item id. The holder list is left out
        // because it differs between cases.
        EXPECT_EQ (ask (subscriber, request ("WIRq", 99, item)).substr (4, 12),
                   "WInf" + bytes::u32 (99) + bytes::u32 (item))
            << "the subscriber is still served";
    }
}

// Under the default record policy nothing is answered, so the test waits for the delegate's lines
// instead of reading frames.
TEST (ItemServer, AdmittedWritesReachTheDelegate)
{
    RunningServer running (smallCache());
    RawLinkPeer peer (running.port());
    const MonitoringSpeakerLayout newLayout = layout (0);
    ASSERT_FALSE (ask (peer, request ("Subs", 1, 8)).empty());
    // An empty write is still passed to the delegate, with zero entries.
    ASSERT_TRUE (peer.send (writeRequest (2, 8, {})));
    ASSERT_TRUE (peer.send (writeRequest (3, 8, {&newLayout})));
    EXPECT_TRUE (running.delegate->waitFor ("write 1 request 2 entries 0"));
    EXPECT_TRUE (running.delegate->waitFor ("write 1 request 3 entries 1"));

    // Three frames in one send: the server splits them and passes each to the delegate.
    ASSERT_TRUE (peer.send (bytes::frame ("Desc", bytes::padded ("Mixing stage")) +
                            bytes::frame ("Tou1", bytes::u32 (4)) + bytes::frame ("Tou0", bytes::u32 (4))));
    EXPECT_TRUE (running.delegate->waitFor ("description 1 Mixing stage"));
    EXPECT_TRUE (running.delegate->waitFor ("touched 1 4"));
    EXPECT_TRUE (running.delegate->waitFor ("untouched 1 4"));
}

// With the accept policy each write is passed straight to Update with the writer's request id.
TEST (ItemServer, UpdateSendsOnlyChangedChannelsWithTheRequestersId)
{
    RunningServer running (fullBinauralCache());
    running.delegate->setPolicy (RecordingServerDelegate::Policy::accept);
    RawLinkPeer writer (running.port());
    RawLinkPeer other (running.port());
    ASSERT_FALSE (ask (writer, request ("Subs", 1, 2)).empty());
    ASSERT_FALSE (ask (other, request ("Subs", 1, 2)).empty());

    // The writer sees 1 on the two channels it acquired, and the other subscriber gets an
    // unsolicited WInf with request id 0 and 2 on those channels.
    ASSERT_EQ (ask (writer, accessRequest ("WARq", 5, 2, {3, 4})),
               writeInfo (5, 2,
                          []
                          {
                              std::vector<std::int32_t> holders (128, 0);
                              holders[3] = holders[4] = 1;
                              return holders;
                          }()));
    EXPECT_EQ (other.nextFrame(), writeInfo (0, 2,
                                             []
                                             {
                                                 std::vector<std::int32_t> holders (128, 0);
                                                 holders[3] = holders[4] = 2;
                                                 return holders;
                                             }()));

    // Channel 4 keeps its cached value: only channel 3 travels.
    const BinauralModeChannel changed = binaural (3, 2);
    const BinauralModeChannel same = binaural (4, 0);
    // Update compares the entries with the cache: only channel 3 differs, so only it is sent. The
    // writer's copy carries request id 6, and the other subscriber's copy carries 0.
    EXPECT_EQ (ask (writer, writeRequest (6, 2, {&changed, &same})), itemList ("Updd", 6, 0, 2, {&changed}));
    EXPECT_EQ (other.nextFrame(), itemList ("Updd", 0, 0, 2, {&changed}));

    // The same values again change nothing, so nothing is sent before the answer to the next request.
    ASSERT_TRUE (writer.send (writeRequest (7, 2, {&changed})));
    EXPECT_TRUE (running.delegate->waitFor ("write 1 request 7 entries 1"));
    // Offset 8 is the request id. Finding 8 there shows that no Updd was sent to the writer before
    // this reply.
    EXPECT_EQ (ask (writer, request ("WIRq", 8, 2)).substr (8, 4), bytes::u32 (8));
    // Likewise, the other subscriber's next frame is this Subd and not an Updd.
    EXPECT_EQ (ask (other, request ("Subs", 9, 2)).substr (4, 8), "Subd" + bytes::u32 (9));
}

TEST (ItemServer, RefuseSendsTheCachedValues)
{
    RunningServer running (smallCache());
    running.delegate->setPolicy (RecordingServerDelegate::Policy::refuse);
    RawLinkPeer peer (running.port());
    const MonitoringSpeakerLayout cached = layout (1);
    const MonitoringSpeakerLayout proposed = layout (0);
    ASSERT_FALSE (ask (peer, request ("Subs", 1, 8)).empty());
    // Refuse with status 1 sends the writer an Updd that carries status 1 and the cached value
    // instead of the proposed one.
    EXPECT_EQ (ask (peer, writeRequest (4, 8, {&proposed})), itemList ("Updd", 4, 1, 8, {&cached}));

    // A status outside the item's statuses is the delegate's error; nothing is sent.
    std::string error;
    ASSERT_TRUE (running.delegate->runOnServer (
        [&] (IServer& server)
        {
            try
            {
                // Status 3 is not a valid status for item 8, so Refuse throws inside the action;
                // the runtime_error is caught so the server thread keeps running.
                server.Refuse (8, ClientRequestId{RequestId (5), ClientId (1)}, 3);
            }
            catch (const std::runtime_error& caught)
            {
                error = caught.what();
            }
            // Client 42 never connected, so this Refuse sends no frame.
            server.Refuse (15, ClientRequestId{RequestId (5), ClientId (42)}, 0); // gone client: nothing
        }));
    EXPECT_EQ (error, "Invalid ReceivedStatus for ItemId");
    // The next frame is the reply to this WIRq, which shows that neither refusal sent anything.
    EXPECT_EQ (ask (peer, request ("WIRq", 6, 8)), writeInfo (6, 8, {-1}));
}

TEST (ItemServer, HolderThatLeavesFreesItsChannelsForTheOthers)
{
    RunningServer running (smallCache());
    RawLinkPeer holder (running.port());
    RawLinkPeer other (running.port());
    ASSERT_FALSE (ask (holder, request ("Subs", 1, 3)).empty());
    ASSERT_FALSE (ask (other, request ("Subs", 1, 3)).empty());
    ASSERT_EQ (ask (holder, accessRequest ("WARq", 2, 3, {0})), writeInfo (2, 3, {1}));
    // The other subscriber sees 2 on channel 0, and its own acquire of the held channel fails with
    // error 5.
    EXPECT_EQ (other.nextFrame(), writeInfo (0, 3, {2}));
    EXPECT_EQ (ask (other, accessRequest ("WARq", 3, 3, {0})), accessError (3, 5, 3));

    // Closing the holder's connection frees its channel: the other subscriber is told with request
    // id 0, and the delegate sees an empty holder list for item 3.
    holder.close();
    EXPECT_EQ (other.nextFrame(), writeInfo (0, 3, {0}));
    EXPECT_TRUE (running.delegate->waitFor ("disconnected 1"));
    EXPECT_TRUE (running.delegate->waitFor ("access 3: 0"));
    EXPECT_EQ (ask (other, accessRequest ("WARq", 4, 3, {0})), writeInfo (4, 3, {1}));
}

TEST (ItemServer, HostileClientIsDroppedAndOthersKeepTheirSubscription)
{
    // Sends the logger's lines to the string output and throws away the text collected so far, so
    // each case reads only the lines it caused.
    Dolby::Comms_Logging::Configurator::setOutput ("connection_server", "STRING");
    Dolby::Comms_Logging::outputString();

    RunningServer running (smallCache());
    RunningClient subscriber;
    ASSERT_TRUE (subscriber.client.Connect ({"127.0.0.1", running.port()}));
    ASSERT_EQ (subscriber.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);
    subscriber.client.Subscribe (MonitoringSpeakerLayout::ID);
    ASSERT_TRUE (subscriber.client.waitFor ("layout 0 active 1 switchable: 5.1 7.1.4"));

    const std::string layoutBlob = bytes::layoutBlob();
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    // Each case is a separate connection that sends bad bytes. The last two first subscribe to
    // item 8, so that the write gets as far as blob parsing.
    const Case cases[] = {
        {"declared length 0", bytes::u32 (0) + "Subs" + std::string (64, '\0'), "invalid frame length 0"},
        {"declared length 7", bytes::u32 (7) + "Subs", "invalid frame length 7"},
        {"declared length 2^31", bytes::u32 (0x80000000u) + "Subs" + std::string (64, '\0'),
         "invalid frame length 2147483648"},
        {"unknown type", bytes::frame ("Zzzz", bytes::u32 (1)), "unknown keyword"},
        {"server-to-client type", bytes::frame ("Subd", bytes::u32 (0)), "unknown keyword"},
        {"short HELLO", bytes::frame ("Cmms", bytes::u32 (1)), "field beyond the end of the frame"},
        {"name longer than the frame",
         bytes::frame ("Cmms",
                       bytes::u32 (1) + bytes::u32 (0) + bytes::u32 (1) + bytes::u32 (0) + bytes::u32 (0xFFFFFFF0u)),
         "field beyond the end of the frame"},
        {"write count beyond the frame", bytes::frame ("WrRq", bytes::u32 (1) + bytes::u32 (8) + bytes::u32 (1000000)),
         "count beyond the end of the frame"},
        {"channel set beyond the frame",
         bytes::frame ("WARq", bytes::u32 (1) + bytes::u32 (3) + bytes::u32 (0x40000000u)),
         "count beyond the end of the frame"},
        {"truncated blob",
         request ("Subs", 1, 8) +
             bytes::frame ("WrRq", bytes::u32 (2) + bytes::u32 (8) + bytes::u32 (1) + bytes::u32 (0) +
                                       bytes::padded (layoutBlob.substr (0, 100))),
         "out of data"},
        {"blob of another item",
         request ("Subs", 1, 8) + bytes::frame ("WrRq", bytes::u32 (2) + bytes::u32 (8) + bytes::u32 (1) +
                                                            bytes::u32 (0) + bytes::padded (blobOf (Downmix()))),
         "key mismatch"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RawLinkPeer hostile (running.port());
        ASSERT_TRUE (hostile.send (c.bytes));
        // The server must close the hostile connection and log that it dropped it, with the reason
        // for this case.
        EXPECT_TRUE (hostile.waitForClose());
        const std::string log = Dolby::Comms_Logging::outputString();
        EXPECT_NE (log.find ("ERROR connection_server - dropping client socket"), std::string::npos) << log;
        EXPECT_NE (log.find (c.reason), std::string::npos) << log;
    }
    // The logger's usual output is restored before the check below.
    Dolby::Comms_Logging::Configurator::useDefaultOutput ("connection_server");

    // An Update from the server thread with an empty request id still reaches the library client,
    // whose subscription outlived every dropped connection.
    ASSERT_TRUE (running.delegate->runOnServer (
        [] (IServer& server)
        { server.Update (std::make_unique<MonitoringSpeakerLayout> (layout (0)), ClientRequestId{}); }));
    EXPECT_TRUE (subscriber.client.waitFor ("layout 0 active 0 switchable: 5.1 7.1.4"));
}
