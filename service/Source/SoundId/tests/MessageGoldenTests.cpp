// Golden bytes of the six SoundID link messages, typed from the link's tables: header
// [type][version][type][sequence][f64 reserved][status][reserved word], then the payload field.
// Each row is checked three ways: the service's codec writes exactly these bytes, reads them back
// into the same fields, and the bytes travel unchanged, framed, over a loopback link.

#include "LinkFixture.h"

#include "core/NetworkStream.h"

using namespace Corvane::VexaSoundId;
using namespace Corvane::VexaSoundId::test;
namespace wire = corvane::test::soundid;

namespace
{
struct GoldenRow
{
    const char* name;
    bool isRequest;
    std::function<std::unique_ptr<VexaSoundIdBaseMessage>()> make;        ///< the message with its values
    std::function<std::unique_ptr<VexaSoundIdBaseMessage>()> blank;       ///< a default one of the same type
    std::function<bool (const VexaSoundIdBaseMessage&)> hasExpectedField; ///< the payload field holds the value
    const char* hex;
};

/** JUCE 7.0.5 copies and compares an empty `juce::MemoryBlock` through memcpy and memcmp of a
    null pointer (undefined, even for no bytes): empty blocks are reset and compared by size. */
template <typename Field> void assign (Field& target, const Field& value)
{
    target = value;
}

void assign (juce::MemoryBlock& target, const juce::MemoryBlock& value)
{
    if (value.isEmpty())
        target.reset();
    else
        target = value;
}

template <typename Field> bool same (const Field& a, const Field& b)
{
    return a == b;
}

bool same (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || a == b);
}

template <typename T, typename Field>
GoldenRow row (const char* name, bool isRequest, Field T::*field, Field value, std::uint32_t status, const char* hex)
{
    return {name,
            isRequest,
            [=]
            {
                auto m = std::make_unique<T>();
                assign (m.get()->*field, value);
                m->status = status;
                return std::unique_ptr<VexaSoundIdBaseMessage> (std::move (m));
            },
            [] { return std::unique_ptr<VexaSoundIdBaseMessage> (std::make_unique<T>()); },
            [=] (const VexaSoundIdBaseMessage& m) { return same (dynamic_cast<const T&> (m).*field, value); },
            hex};
}

juce::MemoryBlock block (std::initializer_list<int> values)
{
    juce::MemoryBlock b;

    for (const auto v : values)
        b.append (&v, 1);

    return b;
}

const std::vector<GoldenRow>& goldenRows()
{
    // clang-format off
    static const std::vector<GoldenRow> rows {
        row ("110 request", true, &MeasurementSetupMessage::value, 7u, 0,
             "6e 00000000 6e 00000000 0000000000000000 00000000 00000000  00000007"),
        row ("110 reply, accepted", false, &MeasurementSetupMessage::value, 1u, 0,
             "6e 00000000 6e 00000000 0000000000000000 00000000 00000000  00000001"),
        row ("110 reply, no control application", false, &MeasurementSetupMessage::value, 0u, 2,
             "6e 00000000 6e 00000000 0000000000000000 00000002 00000000  00000000"),
        row ("111 request", true, &SpeakerGainMessage::speakerGainJson, juce::String(), 0,
             "6f 00000000 6f 00000000 0000000000000000 00000000 00000000  00000001 00"),
        row ("111 reply", false, &SpeakerGainMessage::speakerGainJson, juce::String ("{\"m\":1}"), 0,
             "6f 00000000 6f 00000000 0000000000000000 00000000 00000000  00000008 7b226d223a317d 00"),
        row ("111 reply, no device", false, &SpeakerGainMessage::speakerGainJson, juce::String(), 1,
             "6f 00000000 6f 00000000 0000000000000000 00000001 00000000  00000001 00"),
        row ("112 request", true, &ProfileMessage::profileJson, juce::String ("{}"), 0,
             "70 00000000 70 00000000 0000000000000000 00000000 00000000  00000003 7b7d 00"),
        row ("112 reply, profile rejected", false, &ProfileMessage::profileJson, juce::String(), 3,
             "70 00000000 70 00000000 0000000000000000 00000003 00000000  00000001 00"),
        row ("113 request", true, &EncryptedProfileMessage::encryptedProfile, block ({0xde, 0xad, 0xbe, 0xef}), 0,
             "71 00000000 71 00000000 0000000000000000 00000000 00000000  00000004 deadbeef"),
        row ("113 reply, declined", false, &EncryptedProfileMessage::encryptedProfile, juce::MemoryBlock(), 4,
             "71 00000000 71 00000000 0000000000000000 00000004 00000000  00000000"),
        row ("114 request", true, &ConnectedDevicesMessage::connectedDevicesJson, juce::String(), 0,
             "72 00000000 72 00000000 0000000000000000 00000000 00000000  00000001 00"),
        row ("114 reply", false, &ConnectedDevicesMessage::connectedDevicesJson, juce::String ("[]"), 0,
             "72 00000000 72 00000000 0000000000000000 00000000 00000000  00000003 5b5d 00"),
        row ("115 request", true, &ExportAbortedMessage::reason, juce::String ("abc"), 0,
             "73 00000000 73 00000000 0000000000000000 00000000 00000000  00000004 616263 00"),
    };
    // clang-format on
    return rows;
}

wire::Bytes encode (const VexaSoundIdBaseMessage& message)
{
    corvane::network::NetworkMessage buffer (1024);
    auto stream = corvane::network::NetworkStream::forWriting (buffer);
    message.serialise (stream);
    return wire::Bytes (buffer.data.begin(), buffer.data.begin() + (std::ptrdiff_t) stream.getWrittenSize());
}
} // namespace

// Pins the test client's framing on one reply whose payload is 30 bytes (header 26, value 4): the
// big-endian length word 0000001e is that 30, and the little-endian block length 0x26 is 38, eight
// more than the payload.
TEST (MessageGoldenTests, TheFrameOfOneReplyIsExactlyAsTyped)
{
    const auto payload = wire::fromHex ("6e 00000000 6e 00000000 0000000000000000 00000000 00000000 00000001");
    EXPECT_EQ (wire::toHex (wire::frame (payload)),
               wire::toHex (wire::join ({wire::fromHex ("3e6b0000 26000000 0000001e 00006b3e"), payload})))
        << "the test client's frame: LE magic, LE block length, BE payload length, BE magic";
}

// Codec-only check, with no link: each row is encoded from its filled message and decoded into a
// blank one of the same type.
TEST (MessageGoldenTests, EveryMessageEncodesAndDecodesAsTyped)
{
    for (const auto& r : goldenRows())
    {
        SCOPED_TRACE (r.name);
        // An ASSERT inside the loop ends the whole test, not just the current row, so a short
        // golden string stops every later row.
        const auto golden = wire::fromHex (r.hex);
        ASSERT_EQ (golden.size() >= VexaSoundIdBaseMessage::headerSize, true);

        // Compared as hex text so that a mismatch prints both byte strings in a readable form.
        EXPECT_EQ (wire::toHex (encode (*r.make())), wire::toHex (golden));

        corvane::network::NetworkMessage received (golden.data(), golden.size());
        auto stream = corvane::network::NetworkStream::forReading (received);
        auto decoded = r.blank();
        decoded->deserialise (stream);
        // Nothing may be left unread, so the decoder must consume exactly the payload length the
        // golden bytes declare.
        EXPECT_EQ (stream.getRemainingToRead(), 0u);
        // The first byte of the golden bytes is the type byte, which the header layout repeats
        // after the four-byte version field.
        EXPECT_EQ (decoded->getType(), golden[0]);
        EXPECT_EQ (decoded->status, wire::statusOf (golden));
        EXPECT_TRUE (r.hasExpectedField (*decoded));
    }
}

// Runs every row in table order over one connection, so requests and replies interleave on the
// same socket.
TEST (MessageGoldenTests, RequestsArriveDecodedAndRepliesLeaveFramedAsTyped)
{
    LinkFixture link;
    auto client = link.connect();
    // The fixture's connect() has just pushed this id, and it is the only connection of this test.
    const auto id = link.accepted.back();

    for (const auto& r : goldenRows())
    {
        SCOPED_TRACE (r.name);
        const auto golden = wire::fromHex (r.hex);

        if (r.isRequest)
        {
            const auto before = link.handled.size();
            ASSERT_TRUE (client->send (wire::frame (golden)));
            // The fixture's handlers record a copy of each decoded message, so exactly one new
            // entry must appear for each request frame.
            ASSERT_TRUE (pumpUntil ([&] { return link.handled.size() == before + 1; }));
            const auto& message = *link.handled.back().message;
            EXPECT_EQ (message.getType(), golden[0]);
            // The connection id and the peer address come from the receiving connection and not
            // from the payload bytes.
            EXPECT_EQ (message.connectionId, id);
            EXPECT_EQ (message.peerAddress, "127.0.0.1");
            EXPECT_TRUE (r.hasExpectedField (message));
        }
        else
        {
            // The reply goes out through the controller's framing, and the client must receive
            // exactly the test client's own framing of the golden bytes.
            link.controller.sendMessage (*r.make(), id);
            const auto frame = LinkFixture::awaitFrame (*client);
            ASSERT_TRUE (frame.has_value());
            EXPECT_EQ (wire::toHex (*frame), wire::toHex (wire::frame (golden)));
        }
    }
}
