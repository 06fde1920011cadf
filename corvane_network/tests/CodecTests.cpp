/*
 * Checks the byte form the codec gives each value and each message, and how it fails on bad input.
 * encodeValue and decodeValue run one Binary<T> through a NetworkStream over a NetworkMessage,
 * while whole messages go through the helpers' encode and received. failureText turns a thrown
 * CorvaneNetworkException into its text, so every failure case is judged by the exact message the
 * writer or reader gives. The tests cover fixed-width values, counted texts, vars, blocks and
 * vectors, the header, round trips and copies, exact buffer limits, cut-off data, impossible
 * counts, and nesting too deep for the var and tree readers.
 */
#include "NetworkTestHelpers.h"

#include "controller/NetworkController.h"
#include "core/BinaryFormReader.h"
#include "core/CorvaneBaseMessage.h"
#include "core/CorvaneNetworkException.h"
#include "core/NodeType.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane::network;
using namespace corvane::network::test;

namespace
{
/** One attribute of type T after the common header. */
template <typename T> struct OneField : CorvaneBaseMessage
{
    // The message has type 106 and one attribute, `value`, so its wire form is the header followed
    // by the one encoded T.
    OneField()
        : CorvaneBaseMessage (106)
    {
        addAttribute (value);
    }
    // Copies the header through the base's copy and then the value; the constructor's addAttribute
    // call is not repeated here.
    OneField (const OneField& other)
        : CorvaneBaseMessage (other)
        , value (other.value)
    {
    }
    T value{};
};

/** A message carrying every attribute type once. */
struct EveryType : CorvaneBaseMessage
{
    // Registers one attribute of each type the codec handles, so a single round trip goes through
    // every Binary<T> the tests use.
    EveryType()
        : CorvaneBaseMessage (120)
    {
        addAttribute (flag);
        addAttribute (number);
        addAttribute (word);
        addAttribute (role);
        addAttribute (big);
        addAttribute (ubig);
        addAttribute (text);
        addAttribute (value);
        addAttribute (block);
        addAttribute (values);
    }

    // The round-trip test changes the decoded message after copying it and expects the copy to
    // still encode to the original wire, so a copy must not keep using its source's members.
    EveryType (const EveryType&) = default;

    bool flag = false;
    int number = 0;
    unsigned int word = 0;
    NodeType role = NodeType::UnknownNode;
    long long big = 0;
    unsigned long long ubig = 0;
    juce::String text;
    juce::var value;
    juce::MemoryBlock block;
    std::vector<juce::var> values;
};

// Writes one value into a buffer of `capacity` bytes and returns only the first getWrittenSize()
// bytes, so unused capacity never takes part in a comparison.
template <typename T> Bytes encodeValue (const T& value, size_t capacity = 1024)
{
    NetworkMessage buffer (capacity);
    auto stream = NetworkStream::forWriting (buffer);
    Binary<T>::serialise (value, stream);
    return Bytes (buffer.data.begin(), buffer.data.begin() + (std::ptrdiff_t) stream.getWrittenSize());
}

// Reads one T from the data given as a received message; `consumed` reports how far the read
// position moved, for example 4 for a text whose count is 0.
template <typename T> T decodeValue (const Bytes& data, size_t* consumed = nullptr)
{
    auto message = received (data);
    auto stream = NetworkStream::forReading (message);
    T value{};
    Binary<T>::deserialise (value, stream);

    if (consumed != nullptr)
        *consumed = (size_t) (stream.readPosition - stream.bufferBegin);

    return value;
}

// Builds [1, ["a", 2.0], void], which covers an array inside an array and a void element.
juce::var nestedArray()
{
    juce::Array<juce::var> inner;
    inner.add ("a", 2.0);
    juce::Array<juce::var> outer;
    outer.add (1, juce::var (inner), juce::var());
    return outer;
}

/** The var form of `levels` arrays nested in one another around the int 7, every level's byte
    count covering all the levels inside it. */
Bytes nestedArrayBytes (int levels)
{
    // Writes a length byte and then the value's bytes, lowest first, dropping the zero high bytes:
    // 300 gives 02 2C 01, 10 gives 01 0A, and 0 gives the single byte 00.
    auto compressedInt = [] (size_t value)
    {
        Bytes result (1, 0);

        for (; value > 0; value >>= 8)
            result.push_back ((std::uint8_t) value);

        result[0] = (std::uint8_t) (result.size() - 1);
        return result;
    };

    // Sizes from the inside out: the int 7 takes 01 05 01 07 00 00 00; a level adds its marker
    // 07, its element count 01 01 and its own byte count.
    std::vector<size_t> bodySizes ((size_t) levels + 1);
    size_t inner = 7;

    // Worked example: level 1 has a body of 3 + 7 = 10 and takes 01 0A plus 10 bytes, so 12 in
    // all; level 2 then has a body of 15 and takes 17.
    for (int i = 1; i <= levels; ++i)
    {
        bodySizes[(size_t) i] = 3 + inner;
        inner = compressedInt (bodySizes[(size_t) i]).size() + bodySizes[(size_t) i];
    }

    Bytes result;
    // After the loop, `inner` holds the size of the outermost level, which is the total length of
    // the result.
    result.reserve (inner);

    // Levels are written outermost first, each as its byte count followed by 07 01 01, so the int
    // 7 closes the buffer.
    for (int i = levels; i >= 1; --i)
    {
        const auto count = compressedInt (bodySizes[(size_t) i]);
        result.insert (result.end(), count.begin(), count.end());
        result.insert (result.end(), {0x07, 0x01, 0x01});
    }

    result.insert (result.end(), {0x01, 0x05, 0x01, 0x07, 0x00, 0x00, 0x00});
    return result;
}

// Returns the text of a CorvaneNetworkException thrown by fn, or "no failure" when fn returns; any
// other exception is not caught here.
juce::String failureText (const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const CorvaneNetworkException& e)
    {
        return e.getText();
    }

    return "no failure";
}
} // namespace

TEST (CodecTests, FixedWidthTypesAreBigEndian)
{
    EXPECT_EQ (encodeValue<bool> (true), bytes ({0x01}));
    EXPECT_EQ (encodeValue<bool> (false), bytes ({0x00}));
    EXPECT_EQ (encodeValue<char> ('j'), bytes ({0x6A}));
    EXPECT_EQ (encodeValue<int> (-2), bytes ({0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ (encodeValue<unsigned int> (0x01020304u), bytes ({1, 2, 3, 4}));
    EXPECT_EQ (encodeValue<NodeType> (NodeType::ControlClient), bytes ({0, 0, 0, 2}));
    EXPECT_EQ (encodeValue<long long> (-1), bytes ({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ (encodeValue<unsigned long long> (0x0102030405060708ull), bytes ({1, 2, 3, 4, 5, 6, 7, 8}));
    // The double 1.0 is its IEEE 754 bit pattern, written with the most significant byte first.
    EXPECT_EQ (encodeValue<double> (1.0), bytes ({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ (decodeValue<int> (bytes ({0xFF, 0xFF, 0xFF, 0xFE})), -2);
    EXPECT_EQ (decodeValue<long long> (bytes ({0x80, 0, 0, 0, 0, 0, 0, 1})), (long long) 0x8000000000000001ull);
    EXPECT_EQ (decodeValue<NodeType> (bytes ({0, 0, 0, 1})), NodeType::Server);
    EXPECT_DOUBLE_EQ (decodeValue<double> (bytes ({0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18})),
                      -3.141592653589793);
    EXPECT_TRUE (decodeValue<bool> (bytes ({0x07}))) << "any byte other than 0 reads as true";
}

TEST (CodecTests, TextsCarryTheirTerminatorInTheCount)
{
    // Even the empty text carries its 0 terminator, so its count is 1.
    EXPECT_EQ (encodeValue<juce::String> (""), bytes ({0, 0, 0, 1, 0}));
    EXPECT_EQ (encodeValue<juce::String> ("abc"), bytes ({0, 0, 0, 4, 0x61, 0x62, 0x63, 0}));

    const auto eAcute = juce::String::charToString ((juce::juce_wchar) 0xE9);
    // é is the two UTF-8 bytes C3 A9, and with the terminator the count is 3.
    EXPECT_EQ (encodeValue<juce::String> (eAcute), bytes ({0, 0, 0, 3, 0xC3, 0xA9, 0}));
    EXPECT_EQ (decodeValue<juce::String> (bytes ({0, 0, 0, 3, 0xC3, 0xA9, 0})), eAcute);

    size_t consumed = 0;
    EXPECT_EQ (decodeValue<juce::String> (bytes ({0, 0, 0, 0, 0x41}), &consumed), "");
    EXPECT_EQ (consumed, 4u) << "a count of 0 consumes only the count";

    EXPECT_EQ (decodeValue<juce::String> (bytes ({0, 0, 0, 3, 0x61, 0x62, 0x63}), &consumed), "abc")
        << "without a 0 byte the whole count is text";
    // The text ends at the first 0 byte, but the reader still skips the whole count: 4 bytes of
    // count plus 4 bytes of text makes 8 consumed.
    EXPECT_EQ (decodeValue<juce::String> (bytes ({0, 0, 0, 4, 0x61, 0, 0x63, 0}), &consumed), "a");
    EXPECT_EQ (consumed, 8u);

    EXPECT_EQ (failureText (
                   [] {
                       // The count asks for 9 bytes when only 1 follows, so the read fails instead
                       // of taking what is there.
                       decodeValue<juce::String> (bytes ({0, 0, 0, 9, 0x61}));
                   }),
               "stream has not enough data to read");

    // Malformed UTF-8 (a cut-off sequence, a byte no sequence starts with, an overlong form whose
    // zero would end the text early) does not decode: JUCE would step past such a text's end.
    for (const auto& malformed :
         {bytes ({0, 0, 0, 3, 0xE0, 0xA0, 0}), bytes ({0, 0, 0, 3, 0x61, 0xFF, 0}),
          bytes ({0, 0, 0, 5, 0x61, 0xC0, 0x80, 0x7A, 0}), bytes ({0, 0, 0, 4, 0xE0, 0x80, 0x80, 0})})
        EXPECT_EQ (failureText ([&] { decodeValue<juce::String> (malformed); }), "stream has not enough data to read");
}

TEST (CodecTests, VariableLengthTypesHaveTheirGoldenForm)
{
    // The var's own 7 bytes follow a 4-byte count of 7.
    EXPECT_EQ (encodeValue<juce::var> (juce::var (5)), bytes ({0, 0, 0, 7, 0x01, 0x05, 0x01, 0x05, 0, 0, 0}));
    EXPECT_EQ (encodeValue<juce::MemoryBlock> (juce::MemoryBlock ("\x01\x02", 2)), bytes ({0, 0, 0, 2, 1, 2}));
    // An empty vector is only its element count of 0.
    EXPECT_EQ (encodeValue<std::vector<juce::var>> ({}), bytes ({0, 0, 0, 0}));
    // The element count 1 comes first, then each var with its own 4-byte byte count (here 3) and
    // its bytes.
    EXPECT_EQ (encodeValue<std::vector<juce::var>> ({juce::var (true)}),
               bytes ({0, 0, 0, 1, 0, 0, 0, 3, 0x01, 0x01, 0x02}));
    EXPECT_TRUE (decodeValue<juce::var> (bytes ({0, 0, 0, 0})).isVoid()) << "a count of 0 gives a void var";
}

TEST (CodecTests, HeaderOfACommandMessage)
{
    CorvaneBaseMessage message (106);
    message.version = 1;
    message.sequenceNumber = 0x01020304;

    // The type 106 (0x6A) appears at byte 0 and again at byte 5, the version 1 takes bytes 1 to 4
    // and the sequence number takes bytes 6 to 9, big-endian; the last 12 bytes are zero, which
    // makes 22 in all.
    EXPECT_EQ (encode (message), bytes ({0x6A, 0, 0, 0, 1, 0x6A, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ (CorvaneBaseMessage::headerSize, 22u);
}

TEST (CodecTests, EveryTypeRoundTripsAndCopiesReferToTheirOwnMembers)
{
    EveryType original;
    original.sequenceNumber = 77;
    original.flag = true;
    original.number = -12345;
    original.word = 4000000000u;
    original.role = NodeType::Server;
    original.big = -(1ll << 40);
    original.ubig = ~0ull;
    original.text = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                            "e");
    original.value = juce::Array<juce::var>{1, 2.5, "x", juce::var (juce::MemoryBlock ("ab", 2))};
    original.block = juce::MemoryBlock ("\x00\xff\x10", 3);
    original.values = {juce::var (1), juce::var ("two"), juce::var()};

    const auto wire = encode (original);
    EveryType decoded;
    // The address, connection id 43 and transport 1 given to the received message are checked
    // below on the copy, so they survive both the decode and the copy.
    auto message = received (wire, "10.0.0.7", 43, 1);
    auto stream = NetworkStream::forReading (message);
    decoded.deserialise (stream);

    // The decoded message is changed only after it is copied; the checks below and the re-encode
    // show the copy kept its own values.
    EveryType copy (decoded);
    decoded.text = "changed";
    decoded.number = 0;

    EXPECT_EQ (copy.type, 120);
    EXPECT_EQ (copy.sequenceNumber, 77u);
    EXPECT_EQ (copy.peerAddress, "10.0.0.7");
    EXPECT_EQ (copy.connectionId, 43);
    EXPECT_EQ (copy.transport, 1);
    EXPECT_TRUE (copy.flag);
    EXPECT_EQ (copy.number, -12345);
    EXPECT_EQ (copy.word, 4000000000u);
    EXPECT_EQ (copy.role, NodeType::Server);
    EXPECT_EQ (copy.big, -(1ll << 40));
    EXPECT_EQ (copy.ubig, ~0ull);
    EXPECT_EQ (copy.text, original.text);
    EXPECT_TRUE (copy.value.equalsWithSameType (original.value) || copy.value.toString() == original.value.toString());
    EXPECT_EQ (copy.value.size(), 4);
    EXPECT_EQ (copy.block, original.block);
    ASSERT_EQ (copy.values.size(), 3u);
    EXPECT_EQ (copy.values[1].toString(), "two");
    EXPECT_EQ (encode (copy), wire) << "the copy encodes its own members";
}

TEST (CodecTests, BufferLimitsAreExact)
{
    OneField<juce::String> message;
    message.value = "abc";
    // The encoded size is used as the buffer capacity below: exactly that much succeeds and one
    // byte less fails.
    const auto size = encode (message).size();

    EXPECT_EQ (failureText ([&] { encode (message, size); }), "no failure");
    EXPECT_EQ (failureText ([&] { encode (message, size - 1); }), "stream too small for writing data");

    OneField<juce::var> withVar;
    withVar.value = juce::String::repeatedString ("x", 100);
    // A 100-character var cannot fit into the 50 bytes left after the header, so the writer
    // refuses it instead of cutting it short; the 100-byte block below fails the same way.
    EXPECT_EQ (failureText ([&] { encode (withVar, CorvaneBaseMessage::headerSize + 50); }),
               "stream too small for writing data");

    OneField<juce::MemoryBlock> withBlock;
    withBlock.value.setSize (100);
    EXPECT_EQ (failureText ([&] { encode (withBlock, CorvaneBaseMessage::headerSize + 50); }),
               "stream too small for writing data");
}

TEST (CodecTests, ShortAndOverlongMessages)
{
    OneField<int> message;
    message.value = 99;
    // Every shorter prefix, from 0 bytes through the header and into the int, must raise the read
    // error.
    auto wire = encode (message);

    // Cut at every length: each must fail with the decoder's text, never read past the data.
    for (size_t cut = 0; cut < wire.size(); ++cut)
    {
        OneField<int> decoded;
        auto data = received (Bytes (wire.begin(), wire.begin() + (std::ptrdiff_t) cut));
        auto stream = NetworkStream::forReading (data);
        EXPECT_EQ (failureText ([&] { decoded.deserialise (stream); }), "stream has not enough data to read") << cut;
    }

    // One extra byte after the message leaves the decoded value unchanged.
    wire.push_back (0xEE);
    OneField<int> decoded;
    auto data = received (wire);
    auto stream = NetworkStream::forReading (data);
    decoded.deserialise (stream);
    EXPECT_EQ (decoded.value, 99) << "bytes after the last attribute are ignored";
}

TEST (CodecTests, ImpossibleCountsFailBeforeAllocating)
{
    struct Case
    {
        const char* name;
        Bytes wire;
        std::function<void (const Bytes&)> decode;
    };

    // A 4-byte element count followed by only 100 zero bytes, so the count claims far more
    // elements than the data can hold.
    auto vectorOf = [] (int b0, int b1, int b2, int b3)
    {
        Bytes wire = bytes ({b0, b1, b2, b3});
        wire.resize (4 + 100, 0);
        return wire;
    };

    auto asVector = [] (const Bytes& wire) { decodeValue<std::vector<juce::var>> (wire); };
    auto asBlock = [] (const Bytes& wire) { decodeValue<juce::MemoryBlock> (wire); };

    // A count of 2^32 - 1 vars would need 64 GB before the first element failed to decode.
    const Case cases[] = {
        {"vector of a million vars in 100 bytes", vectorOf (0x00, 0x0F, 0x42, 0x40), asVector},
        {"vector of 2^32 - 1 vars in 100 bytes", vectorOf (0xFF, 0xFF, 0xFF, 0xFF), asVector},
        {"block of 4 GB in 2 bytes", bytes ({0xFF, 0xFF, 0xFF, 0xFF, 1, 2}), asBlock},
    };

    // Each case must fail with the read error; reaching that text shows the claimed count was
    // checked against the remaining data.
    for (const auto& c : cases)
        EXPECT_EQ (failureText ([&] { c.decode (c.wire); }), "stream has not enough data to read") << c.name;
}

TEST (CodecTests, VarsDecodeAsJuceWritesThem)
{
    const juce::var samples[] = {juce::var(),
                                 juce::var (0),
                                 juce::var (-123456),
                                 juce::var ((juce::int64) 1 << 50),
                                 juce::var (true),
                                 juce::var (false),
                                 juce::var (2.75),
                                 juce::var ("text \xc3\xa9"),
                                 juce::var (juce::MemoryBlock ("\x01\x00\x02", 3)),
                                 nestedArray()};

    // Each sample is compared by JUCE's own writeToStream form of both vars, so the decoder must
    // rebuild the same kind of var (void, int64, bool, binary, nested array), not just an
    // equal-looking value.
    for (const auto& sample : samples)
    {
        const auto wire = encodeValue<juce::var> (sample);
        const auto decoded = decodeValue<juce::var> (wire);

        juce::MemoryOutputStream expected, actual;
        sample.writeToStream (expected);
        decoded.writeToStream (actual);
        EXPECT_EQ (expected.getMemoryBlock(), actual.getMemoryBlock()) << sample.toString();
    }
}

// Var payloads that once made the var reader allocate or recurse without bound. Each is the
// var's byte form (without the 4-byte count, which the test adds).
TEST (CodecTests, HostileVarPayloadsAreRefused)
{
    const Bytes cases[] = {
        bytes ({0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x08}),             // binary claiming 2 GB
        bytes ({0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x05}),             // text claiming 2 GB
        bytes ({0x01, 0x05, 0x07, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}), // array of 2^31 elements
        bytes ({0x01, 0x05, 0x01, 0x05}),                         // int cut short
        bytes ({0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}),       // compressed int wider than 4 bytes
        bytes ({0x01, 0x06, 0x05, 0x61, 0xC0, 0x80, 0x7A, 0x00}), // text with the overlong zero C0 80
        bytes ({0x01, 0x05, 0x05, 0xE0, 0x80, 0x80, 0x00}),       // text with the overlong zero E0 80 80
    };

    for (const auto& varBytes : cases)
    {
        // The 4-byte count is put together by hand and holds the var's length in its last byte,
        // which works because every case here is shorter than 256 bytes.
        Bytes wire = bytes ({0, 0, 0, (int) varBytes.size()});
        wire.insert (wire.end(), varBytes.begin(), varBytes.end());
        EXPECT_EQ (failureText ([&] { decodeValue<juce::var> (wire); }), "stream has not enough data to read");
    }

    // Arrays truly nested (each level's size counts the levels inside it): deeper than the
    // reader allows, they are refused before the recursion can exhaust the stack.
    for (const auto& [levels, accepted] : {std::pair{100, true}, std::pair{100000, false}})
    {
        // The nested form is larger than one byte can count, so its length is written with
        // Binary<unsigned int>; 100 levels must decode and 100000 must be refused.
        const auto nested = nestedArrayBytes (levels);
        Bytes wire = encodeValue<unsigned int> ((unsigned int) nested.size());
        wire.insert (wire.end(), nested.begin(), nested.end());
        EXPECT_EQ (failureText ([&] { decodeValue<juce::var> (wire); }),
                   accepted ? "no failure" : "stream has not enough data to read")
            << levels << " levels";
    }
}

// Trees nested deeper than the reader allows are refused the same way.
TEST (CodecTests, DeeplyNestedTreesAreRefused)
{
    for (const auto& [levels, accepted] : {std::pair{100, true}, std::pair{100000, false}})
    {
        // Each level: type "t", no properties, one child; the innermost has no child.
        Bytes nested;

        // Per level: the type name "t" and its 0 terminator, 00 for no properties, then 01 01, a
        // compressed child count of 1.
        for (int i = 0; i < levels; ++i)
            nested.insert (nested.end(), {'t', 0, 0x00, 0x01, 0x01});

        // The innermost tree ends with 00, a child count of 0, which ends the recursion.
        nested.insert (nested.end(), {'t', 0, 0x00, 0x00});
        BinaryFormReader reader (nested.data(), nested.size());
        juce::ValueTree tree;
        // readTree reports through its return value: true for 100 levels, false for 100000.
        EXPECT_EQ (reader.readTree (tree), accepted) << levels << " levels";
    }
}

// A send serialises into a buffer sized to its message (never a zero-filled buffer of the
// scheme's whole size), and a message beyond the scheme's size still fails.
TEST (CodecTests, SendsSerialiseIntoABufferSizedToTheMessage)
{
    // The sizes go from below to far above the initial serialisation size, so both the first
    // buffer and any larger one it grows into are covered.
    for (const size_t payloadSize : {(size_t) 10, (size_t) 5000, (size_t) 300000})
    {
        OneField<juce::MemoryBlock> message;
        message.value = juce::MemoryBlock (payloadSize);
        message.value.fillWith (0x5A);
        const auto expected = encode (message, 1000000);
        auto write = [&message] (NetworkStream& stream) { message.serialise (stream); };

        // The returned buffer carries `data` and the used `size`; only the first `size` bytes must
        // equal the encoding made with a 1000000-byte buffer.
        const auto buffer = NetworkController::serialise (write, 1000000);
        EXPECT_EQ (Bytes (buffer.data.begin(), buffer.data.begin() + buffer.size), expected) << payloadSize;
        // The allocated data may be no larger than the initial size, or than twice the message
        // when the message is bigger.
        EXPECT_LE (buffer.data.size(),
                   juce::jmax ((size_t) NetworkController::initialSerialisationSize, 2 * expected.size()))
            << payloadSize;

        // A scheme one byte smaller than the message makes serialise fail with the writer's text,
        // whatever buffer it started with.
        EXPECT_EQ (failureText ([&] { NetworkController::serialise (write, expected.size() - 1); }),
                   "stream too small for writing data")
            << payloadSize;
    }
}
