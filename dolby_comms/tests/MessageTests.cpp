/*
 * Pins down the wire format. MessageWriter output is checked byte for byte, and MessageReader must
 * decode each field kind and refuse to read past a frame's end. RecordingItemClient must dispatch
 * frames fed byte by byte or packed into one chunk, and must enforce the handshake. Frames are
 * built with the RendererBytes helpers, and the recorded client calls are compared as strings.
 * Most client checks feed the CLIENT_ID frame first, because frames before it fail the handshake.
 */
#include "RecordingItemClient.h"

#include "comms/MessageReader.h"
#include "comms/MessageWriter.h"
#include "comms/Version.h"
#include "testing/renderer/RendererBytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace Dolby::Comms;
namespace bytes = corvane::test::RendererBytes;

namespace
{
std::string finalized (MessageWriter& writer)
{
    // Turns the pair that Finalize answers into a string of the finished frame.
    const auto frame = writer.Finalize();
    return std::string (frame.first, frame.second);
}

template <typename T> std::string printed (T value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// A CLIENT_ID frame; fed first, it completes the handshake and records response 1.
const std::string clientId = bytes::frame ("ClId", bytes::u32 (7));
} // namespace

TEST (Messages, WriterEncodings)
{
    // A frame is a 4-byte big-endian length that counts itself, then the 4-character type, then
    // the fields. Here 0x14 = 20: 4 for the length, 4 for the type, 4 for the string length, 5
    // bytes of text and 3 zero bytes padding the text to a multiple of 4.
    MessageWriter five;
    five.Write (MessageType::DESC);
    five.Write (std::string ("abcde"));
    EXPECT_EQ (finalized (five),
               bytes::hex ("00000014") + "Desc" + bytes::hex ("00000005") + "abcde" + bytes::hex ("000000"));

    MessageWriter empty;
    // With no type written, an empty string is just its zero length word: 8 bytes with the frame
    // length, and no padding.
    empty.Write (std::string());
    EXPECT_EQ (finalized (empty), bytes::hex ("00000008 00000000"));

    MessageWriter set;
    // A set is its count, then its elements in ascending order, 2 before 9. Client::ANY is one
    // all-ones word and -2LL two words, high word first: 4+4+8+4+8 = 28 = 0x1C.
    set.Write (std::set<unsigned long>{9, 2});
    set.Write (Client::ANY);
    set.Write (-2LL);
    EXPECT_EQ (finalized (set), bytes::hex ("0000001C 00000002 00000002 00000009 FFFFFFFF FFFFFFFF FFFFFFFE"));
}

TEST (Messages, ReaderReadsWhatTheTablesDescribe)
{
    MessageReader reader;
    // The fields follow the WRITE_ACCESS_REQ order read below: request id, item id, channel set as
    // count then entries, then a padded string.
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
    // Every byte of the frame is consumed, so no message remains.
    EXPECT_EQ (reader.GetRemaining(), 0u);
    EXPECT_FALSE (reader.HasMessage());
}

namespace
{
/** Reads the fields of one frame of type "Desc" with the action, answering what it read or
    "error: " and the reader's refusal. */
std::string readFields (const std::string& fields, const std::function<std::string (MessageReader&)>& action)
{
    MessageReader reader;
    const std::string frame = bytes::frame ("Desc", fields);
    reader.Append (frame.data(), frame.size());
    // A frame that Append could not complete is reported, not read.
    if (!reader.HasMessage())
        return "incomplete";
    try
    {
        MessageType type;
        // The type is read first, so the action starts at the first field.
        reader.Read (type);
        return action (reader);
    }
    catch (const std::runtime_error& error)
    {
        return std::string ("error: ") + error.what();
    }
}

template <typename T> std::function<std::string (MessageReader&)> readOne()
{
    return [] (MessageReader& reader)
    {
        T value{};
        reader.Read (value);
        return printed (value);
    };
}

std::string readStringThenWord (MessageReader& reader)
{
    std::string text;
    reader.Read (text);
    const std::string shown = "'" + text + "'";
    // Reading a word after the string shows where the reader stands once the string and its
    // padding are consumed.
    return shown + " then " + std::to_string (reader.ReadUInt32());
}
} // namespace

TEST (Messages, ReaderDecodersAndTheFrameEnd)
{
    const std::string beyond = "error: field beyond the end of the frame";
    const auto readString = [] (MessageReader& reader)
    {
        std::string text;
        reader.Read (text);
        return text + " remaining " + std::to_string (reader.GetRemaining());
    };
    struct Case
    {
        const char* name;
        std::string fields;
        std::function<std::string (MessageReader&)> read;
        std::string expected;
    };
    // Words are big-endian, and a 64-bit value is two words, high word first. So 00000001 00000000
    // is 2^32 = 4294967296, and 0x0102030405060708 is 72623859790382856. Any field needing more
    // bytes than the frame still holds throws the beyond-the-end error. The last case is padded
    // correctly but lacks its word.
    const Case cases[] = {
        {"int", bytes::hex ("FFFFFFFE"), readOne<int>(), "-2"},
        {"unsigned", bytes::hex ("FFFFFFFF"), readOne<unsigned int>(), "4294967295"},
        {"long long", bytes::hex ("FFFFFFFF FFFFFFFE"), readOne<long long>(), "-2"},
        {"long long, high word first", bytes::hex ("00000001 00000000"), readOne<long long>(), "4294967296"},
        {"unsigned long long", bytes::hex ("01020304 05060708"), readOne<unsigned long long>(), "72623859790382856"},
        {"connect response", bytes::u32 (8), readOne<ConnectResponse>(), "ERROR_CLIENT_PROTOCOL_IS_TOO_OLD"},
        {"int with three bytes left", bytes::hex ("FFFFFF"), readOne<int>(), beyond},
        {"long long with seven bytes left", bytes::hex ("FFFFFFFF FFFFFF"), readOne<long long>(), beyond},
        {"unsigned long long with four bytes left", bytes::hex ("01020304"), readOne<unsigned long long>(), beyond},
        {"connect response with no bytes left", "", readOne<ConnectResponse>(), beyond},
        {"string ending exactly at the frame end", bytes::u32 (4) + "abcd", readString, "abcd remaining 0"},
        {"string one byte past the frame end", bytes::u32 (5) + "abcd", readString, beyond},
        {"padded string, then a word", bytes::padded ("ab") + bytes::u32 (7), readStringThenWord, "'ab' then 7"},
        {"1-byte string without its padding, then a word", bytes::u32 (1) + "a", readStringThenWord, beyond},
        {"2-byte string without its padding, then a word", bytes::u32 (2) + "ab", readStringThenWord, beyond},
        {"3-byte string without its padding, then a word", bytes::u32 (3) + "abc", readStringThenWord, beyond},
        {"3-byte string with one byte of padding, then a word", bytes::u32 (3) + "abc" + std::string (1, '\0'),
         readStringThenWord, beyond},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readFields (c.fields, c.read), c.expected) << c.name;
}

// Until the last byte arrives, only the CLIENT_ID response is recorded; the Subd frame is
// dispatched exactly once, when it is complete.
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
    // Frames in one chunk are dispatched in their order. The access-error fields 4, 8 and 3 come
    // out as request 4, error 8 and item 3.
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
    // A SUBSCRIBED frame before CLIENT_ID records response 6 and then a handshake error.
    early.feed (bytes::frame ("Subd", bytes::u32 (0) + bytes::u32 (0) + bytes::u32 (8) + bytes::u32 (0)));
    ASSERT_EQ (early.calls.size(), 2u);
    EXPECT_EQ (early.calls[0], "response 6");
    EXPECT_EQ (early.calls[1], "error: handshake failed: SUBSCRIBED before CLIENT_ID");

    RecordingItemClient refused;
    // A refusal frame passes its code, 7, straight on as the response.
    refused.feed (bytes::frame ("ProE", bytes::u32 (7)));
    EXPECT_EQ (refused.calls, (std::vector<std::string>{"response 7"}));

    RecordingItemClient twice;
    // A second CLIENT_ID on one connection is an unexpected message. After that error, a further
    // CLIENT_ID is answered with response 1 again.
    twice.feed (clientId + clientId);
    EXPECT_EQ (twice.calls.back(), "error: unexpected message type CLIENT_ID");
    twice.feed (clientId);
    EXPECT_EQ (twice.calls.back(), "response 1") << "a new connection's CLIENT_ID is accepted again";
    // A client that never connected does not send a disconnect request.
    EXPECT_FALSE (RecordingItemClient().SendDisconnectRequest());
}

TEST (Messages, ConnectFailureMapping)
{
    RecordingItemClient client;
    // Connect results 0, 2, 3, 4 and 7 map to responses 1, 3, 4, 5 and 4.
    for (const unsigned result : {0u, 2u, 3u, 4u, 7u})
        client.ConnectFailed (static_cast<Dolby::Comms_Connection::Client::ConnectResult> (result));
    EXPECT_EQ (client.calls,
               (std::vector<std::string>{"response 1", "response 3", "response 4", "response 5", "response 4"}));
}

TEST (Messages, NamesAndVersions)
{
    EXPECT_STREQ (ToString (MessageType::HELLO), "HELLO");
    EXPECT_STREQ (ToString (MessageType::BYE), "BYE");
    // An unknown type gets a fixed placeholder name.
    EXPECT_STREQ (ToString (static_cast<MessageType> (0)), "-- Unexpected MessageType --");
    EXPECT_EQ (static_cast<std::uint32_t> (MessageType::HELLO), 0x436D6D73u);

    EXPECT_EQ (printed (ConnectResponse::ERROR_CLIENT_PROTOCOL_IS_TOO_OLD), "ERROR_CLIENT_PROTOCOL_IS_TOO_OLD");
    // Unknown enum values print as empty text.
    EXPECT_EQ (printed (static_cast<ConnectResponse> (9)), "");
    EXPECT_EQ (printed (AccessError::ERROR_NOT_SUBSCRIBED), "ERROR_NOT_SUBSCRIBED");
    EXPECT_EQ (printed (ReceivedStatus::SUPERFLUOUS), "SUPERFLUOUS");
    EXPECT_EQ (printed (ReceivedRecordingStatus::EXTERNAL_SYNC_NOT_ENGAGED), "EXTERNAL_SYNC_NOT_ENGAGED");
    EXPECT_EQ (printed (static_cast<ReceivedRecordingStatus> (11)), "");
    // RequestId prints as Request(n), and prefix ++ advances it by one.
    EXPECT_EQ (printed (RequestId (42)), "Request(42)");
    EXPECT_EQ (++RequestId (41), RequestId (42));
    EXPECT_EQ (Version::GetString(), "v3.1.0--5861794");
}
