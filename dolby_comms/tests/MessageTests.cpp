#include "RecordingItemClient.h"

#include "comms/MessageReader.h"
#include "comms/MessageWriter.h"
#include "comms/Version.h"
#include "testing/renderer/RendererBytes.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace Dolby::Comms;
namespace bytes = corvane::test::RendererBytes;

namespace
{
std::string finalized (MessageWriter& writer)
{
    const auto frame = writer.Finalize();
    return std::string (frame.first, frame.second);
}

template <typename T> std::string printed (T value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

const std::string clientId = bytes::frame ("ClId", bytes::u32 (7));
} // namespace

TEST (Messages, WriterEncodings)
{
    MessageWriter five;
    five.Write (MessageType::DESC);
    five.Write (std::string ("abcde"));
    EXPECT_EQ (finalized (five),
               bytes::hex ("00000014") + "Desc" + bytes::hex ("00000005") + "abcde" + bytes::hex ("000000"));

    MessageWriter empty;
    empty.Write (std::string());
    EXPECT_EQ (finalized (empty), bytes::hex ("00000008 00000000"));

    MessageWriter set;
    set.Write (std::set<unsigned long>{9, 2});
    set.Write (Client::ANY);
    set.Write (-2LL);
    EXPECT_EQ (finalized (set), bytes::hex ("0000001C 00000002 00000002 00000009 FFFFFFFF FFFFFFFF FFFFFFFE"));
}

TEST (Messages, ReaderReadsWhatTheTablesDescribe)
{
    MessageReader reader;
    const std::string frame = bytes::frame ("WARq", bytes::u32 (3) + bytes::u32 (2) + bytes::u32 (2) + bytes::u32 (0) +
                                                        bytes::u32 (127) + bytes::padded ("abcde"));
    reader.Append (frame.data(), frame.size());
    ASSERT_TRUE (reader.HasMessage());
    MessageType type;
    RequestId request;
    Item::Id id;
    std::set<unsigned long> channels;
    std::string text;
    reader.Read (type);
    reader.Read (request);
    reader.Read (id);
    reader.Read (channels);
    reader.Read (text);
    EXPECT_EQ (type, MessageType::WRITE_ACCESS_REQ);
    EXPECT_EQ (request, RequestId (3));
    EXPECT_EQ (id, 2u);
    EXPECT_EQ (channels, (std::set<unsigned long>{0, 127}));
    EXPECT_EQ (text, "abcde");
    EXPECT_EQ (reader.GetRemaining(), 0u);
    EXPECT_FALSE (reader.HasMessage());
}

TEST (Messages, FrameOneByteAtATimeIsDispatchedOnceWhenComplete)
{
    RecordingItemClient client;
    client.feed (clientId);
    const std::string subscribed =
        bytes::frame ("Subd", bytes::u32 (0) + bytes::u32 (0) + bytes::singleEntryList (8, 0, bytes::layoutBlob()));
    for (std::size_t i = 0; i < subscribed.size(); ++i)
    {
        client.feed (subscribed.substr (i, 1));
        EXPECT_EQ (client.calls.size(), i + 1 < subscribed.size() ? 1u : 2u) << i;
    }
    EXPECT_EQ (client.calls.back(), "received status 0 items 8/0");
}

TEST (Messages, TwoFramesInOneChunkAreDispatchedInOrder)
{
    RecordingItemClient client;
    const std::string list = bytes::u32 (0) + bytes::u32 (1) + bytes::singleEntryList (8, 0, bytes::layoutBlob());
    client.feed (clientId + bytes::frame ("Subd", list) + bytes::frame ("Updd", list) +
                 bytes::frame ("AccE", bytes::u32 (4) + bytes::u32 (8) + bytes::u32 (3)) +
                 bytes::frame ("WInf", bytes::u32 (0) + bytes::u32 (2) + bytes::u32 (2) + bytes::u32 (1) +
                                           bytes::hex ("FFFFFFFF")));
    EXPECT_EQ (client.calls,
               (std::vector<std::string>{"response 1", "received status 1 items 8/0", "updated status 1 items 8/0",
                                         "access error 8 request 4 item 3", "write access item 2: 1 -1"}));
}

TEST (Messages, HandshakeRules)
{
    RecordingItemClient early;
    early.feed (bytes::frame ("Subd", bytes::u32 (0) + bytes::u32 (0) + bytes::u32 (8) + bytes::u32 (0)));
    ASSERT_EQ (early.calls.size(), 2u);
    EXPECT_EQ (early.calls[0], "response 6");
    EXPECT_EQ (early.calls[1], "error: handshake failed: SUBSCRIBED before CLIENT_ID");

    RecordingItemClient refused;
    refused.feed (bytes::frame ("ProE", bytes::u32 (7)));
    EXPECT_EQ (refused.calls, (std::vector<std::string>{"response 7"}));

    RecordingItemClient twice;
    twice.feed (clientId + clientId);
    EXPECT_EQ (twice.calls.back(), "error: unexpected message type CLIENT_ID");
    twice.feed (clientId);
    EXPECT_EQ (twice.calls.back(), "response 1") << "a new connection's CLIENT_ID is accepted again";
    EXPECT_FALSE (RecordingItemClient().SendDisconnectRequest());
}

TEST (Messages, ConnectFailureMapping)
{
    RecordingItemClient client;
    for (const unsigned result : {0u, 2u, 3u, 4u, 7u})
        client.ConnectFailed (static_cast<Dolby::Comms_Connection::Client::ConnectResult> (result));
    EXPECT_EQ (client.calls,
               (std::vector<std::string>{"response 1", "response 3", "response 4", "response 5", "response 4"}));
}

TEST (Messages, NamesAndVersions)
{
    EXPECT_STREQ (ToString (MessageType::HELLO), "HELLO");
    EXPECT_STREQ (ToString (MessageType::BYE), "BYE");
    EXPECT_STREQ (ToString (static_cast<MessageType> (0)), "-- Unexpected MessageType --");
    EXPECT_EQ (static_cast<std::uint32_t> (MessageType::HELLO), 0x436D6D73u);

    EXPECT_EQ (printed (ConnectResponse::ERROR_CLIENT_PROTOCOL_IS_TOO_OLD), "ERROR_CLIENT_PROTOCOL_IS_TOO_OLD");
    EXPECT_EQ (printed (static_cast<ConnectResponse> (9)), "");
    EXPECT_EQ (printed (AccessError::ERROR_NOT_SUBSCRIBED), "ERROR_NOT_SUBSCRIBED");
    EXPECT_EQ (printed (ReceivedStatus::SUPERFLUOUS), "SUPERFLUOUS");
    EXPECT_EQ (printed (ReceivedRecordingStatus::EXTERNAL_SYNC_NOT_ENGAGED), "EXTERNAL_SYNC_NOT_ENGAGED");
    EXPECT_EQ (printed (static_cast<ReceivedRecordingStatus> (11)), "");
    EXPECT_EQ (printed (RequestId (42)), "Request(42)");
    EXPECT_EQ (++RequestId (41), RequestId (42));
    EXPECT_EQ (Version::GetString(), "v3.1.0--5861794");
}
