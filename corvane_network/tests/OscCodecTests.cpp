/*
 * Checks the OSC codec end to end. Messages built with CorvaneOSCMessage are encoded with the
 * shared encode helper and compared with golden hex bytes. CorvaneOSCInputStream is fed valid,
 * malformed, oversized, deeply nested and randomly damaged input, and must either return an
 * element or throw an OSC exception with an exact description. The local helpers turn hex text
 * into bytes, run readElementWithKnownSize over a whole buffer, and build a message by letting a
 * lambda add its arguments. The last test sends a raw packet through MessageClientMap to show that
 * the decoded message keeps its payload and its sender details.
 */
#include "NetworkTestHelpers.h"

#include "core/CorvaneNetworkException.h"
#include "core/MessageClientMap.h"
#include "osc/CorvaneOSCInputStream.h"
#include "osc/CorvaneOSCMessage.h"
#include "osc/CorvaneOSCOutputStream.h"

#include <gtest/gtest.h>

#include <random>

using namespace corvane::network;
using corvane::network::test::encode;

namespace
{
// Turns hex text like the golden strings below into bytes. The block owns its data only until the
// function returns, so the bytes are copied into the returned vector.
std::vector<std::uint8_t> bytesFromHex (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return {data, data + block.getSize()};
}

// Decodes a buffer that must hold exactly one message. A bundle becomes a runtime_error, so a test
// fails loudly instead of inspecting the wrong kind of element.
juce::OSCMessage decode (const std::vector<std::uint8_t>& bytes)
{
    CorvaneOSCInputStream input (bytes.data(), bytes.size());
    const auto element = input.readElementWithKnownSize (bytes.size());

    if (!element.isMessage())
        throw std::runtime_error ("expected a message");

    return element.getMessage();
}

/** The description of the OSC error that decoding the bytes throws, or "" when it succeeds. */
juce::String decodeError (const std::vector<std::uint8_t>& bytes)
{
    // Only OSC exceptions are caught. Any other exception type escapes and fails the calling test
    // rather than being reported as a decode error.
    try
    {
        CorvaneOSCInputStream input (bytes.data(), bytes.size());
        input.readElementWithKnownSize (bytes.size());
        return {};
    }
    catch (const juce::OSCException& e)
    {
        return e.description;
    }
}

// Lets each case give its address and arguments in one expression. The lambda receives the wrapped
// juce::OSCMessage, so it uses JUCE's own add calls.
CorvaneOSCMessage messageWith (const char* address, const std::function<void (juce::OSCMessage&)>& addArguments)
{
    CorvaneOSCMessage message{juce::OSCAddressPattern (address)};
    addArguments (message.oscMessage);
    return message;
}
} // namespace

//==============================================================================
struct OscEncodingCase
{
    // Label passed to SCOPED_TRACE, so a failed comparison names the encoding that broke.
    const char* name;
    CorvaneOSCMessage message;
    // The whole packet as hex in groups of four bytes, which shows the OSC rule that every field
    // is padded to a multiple of four.
    const char* expectedHex;
};

TEST (OscCodec, EncodesTheGoldenBytes)
{
    // Each row pins one padding or byte-order rule. The four-letter string needs a terminator,
    // which pushes it from 4 to 8 bytes. The two UTF-8 letters take three bytes, and their single
    // terminator fills four. The four-letter address "/abc" likewise grows to 8.
    const OscEncodingCase cases[] = {
        {"no arguments", messageWith ("/a", [] (auto&) {}), "2F610000 2C000000"},
        {"four-letter string padded to 8", messageWith ("/a", [] (auto& m) { m.addString ("abcd"); }),
         "2F610000 2C730000 61626364 00000000"},
        {"two letters with e-acute take 4 bytes",
         messageWith ("/a", [] (auto& m) { m.addString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9z"))); }),
         "2F610000 2C730000 C3A97A00"},
        {"int32 big-endian", messageWith ("/a", [] (auto& m) { m.addInt32 (-2); }), "2F610000 2C690000 FFFFFFFE"},
        {"float32 bit pattern", messageWith ("/a", [] (auto& m) { m.addFloat32 (0.5f); }),
         "2F610000 2C660000 3F000000"},
        {"blob with count and padding",
         messageWith ("/a", [] (auto& m) { m.addBlob (juce::MemoryBlock ("\x01\x02\x03", 3)); }),
         "2F610000 2C620000 00000003 01020300"},
        {"address of 4 letters gets 4 zeros, tags of 2 get 2",
         messageWith ("/abc",
                      [] (auto& m)
                      {
                          m.addInt32 (1);
                          m.addString ("set");
                      }),
         "2F616263 00000000 2C697300 00000001 73657400"},
    };

    for (const auto& c : cases)
    {
        // Without the trace, every row would fail at the same source line, with nothing to tell
        // the rows apart.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (encode (c.message), bytesFromHex (c.expectedHex));
    }
}

TEST (OscCodec, TheRawMessageStartsWithItsOwnTypeByte)
{
    const CorvaneOSCMessage message;
    // The same number is both the message type and the first byte of the encoding, which is the
    // '/' that opens every address.
    EXPECT_EQ (message.getType(), 47);
    EXPECT_EQ (message.oscMessage.getAddressPattern().toString(), "/default");
    EXPECT_EQ (encode (message).front(), 47);
}

TEST (OscCodec, EncodingFitsExactlyOrFailsWithoutOverrun)
{
    const auto message = messageWith ("/mix/1",
                                      [] (auto& m)
                                      {
                                          m.addString ("set");
                                          m.addFloat32 (1.0f);
                                      });
    // Measures the encoded size with an unlimited encode first, then reuses that size as an exact
    // capacity.
    const auto size = encode (message).size();

    EXPECT_EQ (encode (message, size), encode (message)) << "an exact fit writes the same bytes";

    // Every capacity from 0 up to one byte short must throw the same exception. A capacity that
    // silently succeeded would reach ADD_FAILURE.
    for (size_t capacity = 0; capacity < size; ++capacity)
    {
        try
        {
            encode (message, capacity);
            ADD_FAILURE() << "capacity " << capacity << " should not fit " << size << " bytes";
        }
        catch (const CorvaneNetworkException& e)
        {
            EXPECT_EQ (e.getText(), "stream too small for writing data");
        }
    }
}

TEST (OscCodec, AddValueMapsVarTypesToOscArguments)
{
    CorvaneOSCMessage message;
    // addValue picks an OSC type from the var. A double becomes float32 and text becomes a string.
    // Int, bool and int64 all become int32, with true written as 1.
    message.addValue (0.25);
    message.addValue ("text");
    message.addValue (7);
    message.addValue (true);
    message.addValue ((juce::int64) 9);

    const auto& m = message.oscMessage;
    ASSERT_EQ (m.size(), 5);
    EXPECT_TRUE (m[0].isFloat32());
    EXPECT_FLOAT_EQ (m[0].getFloat32(), 0.25f);
    EXPECT_EQ (m[1].getString(), "text");
    EXPECT_EQ (m[2].getInt32(), 7);
    EXPECT_EQ (m[3].getInt32(), 1);
    EXPECT_EQ (m[4].getInt32(), 9);
}

TEST (OscCodec, ConstructorTakesStringArgumentsFirst)
{
    // Strings given to the constructor come before later addValue calls, so the tags read s, s, f,
    // with 0.5 last.
    CorvaneOSCMessage message (juce::OSCAddressPattern ("/mix/1"), {"set", "Vol"});
    message.addValue (0.5);

    EXPECT_EQ (encode (message), bytesFromHex ("2F6D6978 2F310000 2C737366 00000000 73657400 566F6C00 3F000000"));
}

TEST (OscCodec, RefusesArgumentTypesItCannotWrite)
{
    // The encoder has no writer for a colour argument, so encoding throws OSCFormatError instead
    // of emitting a tag it cannot fill.
    auto message = messageWith ("/a", [] (auto& m) { m.addColour ({1, 2, 3, 4}); });
    EXPECT_THROW (encode (message), juce::OSCFormatError);
}

//==============================================================================
TEST (OscCodec, DecodesWhatItEncodes)
{
    // The pattern keeps braces and a comma, the blob starts with a zero byte, and the last string
    // is empty, so each of these awkward cases must survive the round trip.
    auto message = messageWith ("/mix/{1,2}/gain",
                                [] (auto& m)
                                {
                                    m.addString ("set");
                                    m.addInt32 (-5);
                                    m.addFloat32 (-0.75f);
                                    m.addBlob (juce::MemoryBlock ("\x00\xff\x10\x20\x30", 5));
                                    m.addString ("");
                                });

    const auto decoded = decode (encode (message));

    EXPECT_EQ (decoded.getAddressPattern().toString(), "/mix/{1,2}/gain");
    ASSERT_EQ (decoded.size(), 5);
    EXPECT_EQ (decoded[0].getString(), "set");
    EXPECT_EQ (decoded[1].getInt32(), -5);
    EXPECT_EQ (decoded[2].getFloat32(), -0.75f);
    EXPECT_EQ (decoded[3].getBlob(), juce::MemoryBlock ("\x00\xff\x10\x20\x30", 5));
    EXPECT_EQ (decoded[4].getString(), "");
}

TEST (OscCodec, DecodesANestedBundle)
{
    // #bundle, time tag 1, then a bundle holding "/a" and a message "/b" with int 3.
    const auto bytes = bytesFromHex ("2362756E 646C6500 00000000 00000001"
                                     "0000001C 2362756E 646C6500 00000000 00000002 00000008 2F610000 2C000000"
                                     "0000000C 2F620000 2C690000 00000003");

    // Reads the element directly instead of through decode, which would throw for a bundle.
    CorvaneOSCInputStream input (bytes.data(), bytes.size());
    const auto element = input.readElementWithKnownSize (bytes.size());

    ASSERT_TRUE (element.isBundle());
    const auto& outer = element.getBundle();
    // The raw time tag is the 64-bit value that follows '#bundle', here 1.
    EXPECT_EQ (outer.getTimeTag().getRawTimeTag(), 1u);
    ASSERT_EQ (outer.size(), 2);
    // The first element is the inner bundle, whose own first element is the message at /a. The
    // second element is the message at /b.
    ASSERT_TRUE (outer[0].isBundle());
    EXPECT_EQ (outer[0].getBundle()[0].getMessage().getAddressPattern().toString(), "/a");
    EXPECT_EQ (outer[1].getMessage()[0].getInt32(), 3);
}

struct OscDecodeErrorCase
{
    const char* name;
    const char* hex;
    const char* expectedError;
};

TEST (OscCodec, RejectsMalformedInputWithItsError)
{
    // Each row names the one rule its input breaks and the exact description decodeError must
    // return. A negative blob count, for example, is reported as exhaustion rather than used as a
    // length.
    const OscDecodeErrorCase cases[] = {
        {"extra bytes after the message", "2F610000 2C000000 00000000",
         "OSC input stream format error: wrong element content size encountered while reading"},
        {"unsupported tag x", "2F610000 2C780000", "OSC input stream format error: encountered unsupported type tag"},
        {"blob count beyond the data", "2F610000 2C620000 00000010 01020300",
         "OSC input stream exhausted before reaching end of blob"},
        {"negative blob count", "2F610000 2C620000 FFFFFFFC 01020300",
         "OSC input stream exhausted before reaching end of blob"},
        {"neither message nor bundle", "41610000 2C000000", "OSC input stream: invalid bundle element content"},
        {"no type tag string", "2F610000", "OSC input stream exhausted while reading type tag string"},
        {"type tag string without comma", "2F610000 69000000",
         "OSC input stream format error: expected type tag string"},
        {"type tag string without terminator", "2F610000 2C696969",
         "OSC input stream exhausted while reading type tag string"},
        {"address without terminator", "2F616263",
         "OSC input stream exhausted before finding null terminator of string"},
        {"non-zero padding", "2F610001 2C000000", "OSC input stream format error: missing padding zeros"},
        {"truncated int32", "2F610000 2C690000 0000", "OSC input stream exhausted while reading int32"},
        {"truncated float", "2F610000 2C660000 00", "OSC input stream exhausted while reading float"},
        {"truncated string argument", "2F610000 2C730000", "OSC input stream exhausted while reading string"},
        {"colour tag accepted but not readable", "2F610000 2C720000 01020304",
         "OSC input stream: internal error while reading message argument"},
        // Found by the randomized run below: JUCE splits an address with invalid UTF-8 out of bounds.
        {"address with invalid UTF-8", "2F6D6978 AFDD3919 6F6C0000 2C000000",
         "OSC input stream format error: string is not valid UTF-8"},
        {"string argument with a cut UTF-8 sequence", "2F610000 2C730000 61C30000",
         "OSC input stream format error: string is not valid UTF-8"},
        {"address with a space", "2F612000 2C000000",
         "OSC format error: encountered characters not allowed in address string."},
        {"bundle shorter than its header", "2362756E 646C6500 0000", "OSC input stream exhausted while reading bundle"},
        {"bundle with another first string", "23627578 646C6500 00000000 00000000",
         "OSC input stream format error: bundle does not start with string '#bundle'"},
        {"bundle element size below 4", "2362756E 646C6500 00000000 00000000 00000002",
         "OSC input stream format error: invalid bundle element size"},
        {"negative bundle element size", "2362756E 646C6500 00000000 00000000 80000000",
         "OSC input stream format error: invalid bundle element size"},
        {"bundle element size beyond the data", "2362756E 646C6500 00000000 00000000 00000010 2F610000",
         "OSC input stream exhausted while reading bundle element content"},
        {"truncated bundle element size", "2362756E 646C6500 00000000 00000000 0000",
         "OSC input stream exhausted while reading bundle element size"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An empty result here would mean the malformed input decoded without any error.
        EXPECT_EQ (decodeError (bytesFromHex (c.hex)), c.expectedError);
    }
}

TEST (OscCodec, OversizedDeclarationsFailWithoutReadingOrAllocatingForThem)
{
    // A million int32 tags with no arguments behind them, and counts near 2^31.
    std::vector<std::uint8_t> manyTags{'/', 'a', 0, 0, ','};
    // Worked size: 4 address bytes, then ',' plus 1000000 tags plus a terminator make 1000002
    // bytes, padded to 1000004 by the three zeros, for 1000008 in all. No argument data follows,
    // so reading the first int32 must fail.
    manyTags.insert (manyTags.end(), 1000000, 'i');
    manyTags.insert (manyTags.end(), {0, 0, 0});
    EXPECT_EQ (decodeError (manyTags), "OSC input stream exhausted while reading int32");

    // A blob count and a bundle element size just under 2^31, with only a few real bytes behind
    // them, must both be rejected as exhaustion against the actual buffer length.
    EXPECT_EQ (decodeError (bytesFromHex ("2F610000 2C620000 7FFFFFFF 00")),
               "OSC input stream exhausted before reaching end of blob");
    EXPECT_EQ (decodeError (bytesFromHex ("2362756E 646C6500 00000000 00000000 7FFFFFFF 2F610000 2C000000")),
               "OSC input stream exhausted while reading bundle element content");
}

TEST (OscCodec, RejectsAnEmptyElementWithoutReadingPastTheData)
{
    const std::vector<std::uint8_t> nothing;
    // A zero-length buffer. An empty vector's data pointer may be null, so the reader must throw
    // before it reads anything.
    CorvaneOSCInputStream input (nothing.data(), 0);
    EXPECT_THROW (input.readElementWithKnownSize (0), juce::OSCFormatError);
}

TEST (OscCodec, RefusesBundlesNestedDeeperThanTheLimit)
{
    // Bundles inside bundles, the innermost holding "/a"; every inner bundle is preceded by its size.
    const auto buildNested = [] (int levels)
    {
        // Content size of each level, innermost first. The "/a" message is 8 bytes, and each
        // enclosing bundle adds a 16-byte header plus its child's 4-byte size prefix. So one level
        // gives 16+4+8 = 28, and two levels give 16+4+28 = 48.
        std::vector<int> contentSizes{8};

        for (int level = 1; level <= levels; ++level)
            contentSizes.push_back (16 + 4 + contentSizes.back());

        juce::MemoryOutputStream out;

        // Writes headers from the outermost inward. Only bundles nested inside another get a size
        // prefix, because the outermost bundle is sized by the whole buffer.
        for (int level = levels; level >= 1; --level)
        {
            if (level != levels)
                out.writeIntBigEndian (contentSizes[(size_t) level]);

            out.write ("#bundle\0", 8);
            out.writeInt64BigEndian (1);
        }

        // The innermost element: its size of 8, then the message "/a" with an empty tag string.
        out.writeIntBigEndian (8);
        out.write ("/a\0\0,\0\0\0", 8);

        const auto* data = static_cast<const std::uint8_t*> (out.getData());
        return std::vector<std::uint8_t> (data, data + out.getDataSize());
    };

    // Exactly maxBundleNesting levels still decode and one more is refused, so the limit is
    // inclusive.
    EXPECT_EQ (decodeError (buildNested (CorvaneOSCInputStream::maxBundleNesting)), "");
    EXPECT_EQ (decodeError (buildNested (CorvaneOSCInputStream::maxBundleNesting + 1)),
               "OSC input stream format error: bundles nested too deeply");
    // A hundred thousand levels only have to fail with some error rather than crash the test.
    EXPECT_NE (decodeError (buildNested (100000)), "");
}

TEST (OscCodec, SurvivesRandomlyDamagedAndRandomInput)
{
    const auto valid = encode (messageWith ("/mix/1/Vol",
                                            [] (auto& m)
                                            {
                                                m.addString ("set");
                                                m.addFloat32 (0.5f);
                                                m.addInt32 (12);
                                                m.addBlob (juce::MemoryBlock ("abcdef", 6));
                                            }));
    const auto validBundle = bytesFromHex ("2362756E 646C6500 00000000 00000001 0000000C 2F620000 2C690000 00000003");

    // A fixed seed makes every run produce the same inputs, so any failure can be reproduced.
    std::mt19937 random (20261213);
    int decoded = 0;

    for (int run = 0; run < 50000; ++run)
    {
        // Because 3 and 4 share no factor, over the 50000 runs every kind of damage in the switch
        // is applied to both the bundle and the message.
        auto bytes = (run % 3 == 0) ? validBundle : valid;

        switch (run % 4)
        {
            case 0: // flip a few bytes
                // Gives one to four random positions a random value each.
                for (int i = (int) (random() % 4) + 1; --i >= 0;)
                    bytes[random() % bytes.size()] = (std::uint8_t) random();
                break;
            case 1: // truncate
                // Keeps a random prefix, from empty up to one byte short of the full length.
                bytes.resize (random() % bytes.size());
                break;
            case 2: // plant a large or negative count somewhere
            {
                // Picks a 4-aligned position, so the planted value lines up with a count, size or
                // argument field. Both inputs are multiples of four bytes long: the message is 44
                // bytes, so the position is a multiple of 4 from 0 to 40.
                const auto at = (random() % (bytes.size() / 4)) * 4;
                // The value is either just under 2^31 or a random 32-bit value that may read as
                // negative. It is written big-endian.
                const std::uint32_t value = (random() % 2) ? 0x7FFFFFF0u : (std::uint32_t) random();
                for (int i = 0; i < 4; ++i)
                    bytes[at + (size_t) i] = (std::uint8_t) (value >> (24 - 8 * i));
                break;
            }
            default: // random bytes after a '/' or '#'
                // Fills 1 to 64 random bytes, then forces the first byte to '/' or '#'. This gets
                // past the first-byte check that rejects anything that is neither message nor
                // bundle.
                bytes.resize (random() % 64 + 1);
                for (auto& b : bytes)
                    b = (std::uint8_t) random();
                bytes[0] = (random() % 2) ? '/' : '#';
                break;
        }

        try
        {
            CorvaneOSCInputStream input (bytes.data(), bytes.size());
            input.readElementWithKnownSize (bytes.size());
            // Only OSC exceptions are tolerated. Any other exception, or a crash, fails the test.
            ++decoded;
        }
        catch (const juce::OSCException&)
        {
        }
    }

    // Some damaged inputs must still decode, so the loop exercises more than the rejection paths.
    EXPECT_GT (decoded, 0);
}

//==============================================================================
TEST (OscCodec, ReceivedPacketKeepsItsPayloadAndSender)
{
    MessageClientMap map;
    std::optional<CorvaneOSCMessage> received;
    // The handler is registered by message type, so the map must decode the packet as a
    // CorvaneOSCMessage before calling it.
    map.registerMessageHandler<CorvaneOSCMessage> ([&] (const CorvaneOSCMessage& m) { received = m; });

    const auto payload = bytesFromHex ("2F610000 2C690000 00000003");
    // The network message carries the payload together with its sender details. handleMessage must
    // copy all of them into the decoded message.
    NetworkMessage message (payload.data(), payload.size());
    message.peerAddress = "127.0.0.1";
    message.connectionId = 43;
    message.transport = 1;

    auto stream = NetworkStream::forReading (message);
    map.handleMessage (stream);

    ASSERT_TRUE (received.has_value());
    // The raw size and bytes are kept next to the parsed message, so the receiver can decode the
    // packet again later.
    EXPECT_EQ (received->rawSize, payload.size());
    EXPECT_EQ (received->rawData, juce::MemoryBlock (payload.data(), payload.size()));
    EXPECT_EQ (received->peerAddress, "127.0.0.1");
    EXPECT_EQ (received->connectionId, 43);
    EXPECT_EQ (received->transport, 1);
}
