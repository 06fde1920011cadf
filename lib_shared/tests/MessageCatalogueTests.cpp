/*
 * Pins the wire format of the message catalogue and checks how decoding treats bad input. encode
 * serialises a message through a write stream into a bounded NetworkMessage and returns just the
 * written bytes, and decode rebuilds a default-constructed message from such bytes. Golden-byte
 * cases compare whole encodings against a shared 22-byte header plus big-endian fields. Further
 * cases require malformed lengths and overfull buffers to throw CorvaneNetworkException, and
 * require MessageClientMap to dispatch decoded messages to their handlers while never delivering
 * text that is not valid UTF-8.
 */
#include "core/CorvaneNetworkException.h"
#include "core/MessageClientMap.h"
#include "core/NetworkStream.h"
#include "messages/CommandMessage.h"
#include "messages/MeterDataMessage.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "messages/ValueTreeMessage.h"
#include "nodes/AnnounceMessage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace shared::messages;
using corvane::network::NetworkMessage;
using corvane::network::NetworkStream;

namespace
{
template <typename Message> juce::MemoryBlock encode (const Message& message, size_t capacity = 4096)
{
    // The capacity bounds the encoding, and a message too large for it throws, as
    // MalformedInputIsRejected shows.
    NetworkMessage buffer (capacity);
    auto stream = NetworkStream::forWriting (buffer);
    message.serialise (stream);
    // Setting the size to the written length makes the returned block end at the last written
    // byte, which the exact golden comparisons depend on.
    buffer.size = (std::uint32_t) stream.getWrittenSize();
    return buffer.toMemoryBlock();
}

template <typename Message> Message decode (const juce::MemoryBlock& bytes)
{
    NetworkMessage buffer (bytes.getData(), bytes.getSize());
    auto stream = NetworkStream::forReading (buffer);
    Message message;
    // Throws CorvaneNetworkException on malformed input, so callers such as
    // MalformedInputIsRejected can wrap it in EXPECT_THROW.
    message.deserialise (stream);
    return message;
}

juce::MemoryBlock header (int type)
{
    // The type id appears at offsets 0 and 5 and every other header byte is zero, as the golden
    // encodings expect for these messages.
    const std::uint8_t bytes[] = {
        (std::uint8_t) type, 0, 0, 0, 0, (std::uint8_t) type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return {bytes, sizeof (bytes)};
}

juce::MemoryBlock concat (juce::MemoryBlock a, std::initializer_list<int> tail)
{
    // Each value is appended as a single byte, so tail entries are meant to lie in 0..255.
    for (auto b : tail)
        a.append (&b, 1);

    return a;
}
} // namespace

TEST (MessageCatalogue, GoldenBytes)
{
    ValueTreeMessage<104> emptyTree;
    // Empty data encodes as just a four-byte zero length after the header.
    EXPECT_EQ (encode (emptyTree), concat (header (104), {0, 0, 0, 0}));

    ValueTreeMessage<105> records;
    records.data = juce::MemoryBlock ("\x01\x00", 2);
    EXPECT_EQ (encode (records), concat (header (105), {0, 0, 0, 2, 1, 0}));

    CommandMessage<106> command;
    command.commandId = 11;
    command.deviceKey = -1;
    // The command id 11 is followed by the device key -1 as four 0xFF bytes, then an argument
    // count of 1 and the void argument's byte.
    EXPECT_EQ (encode (command), concat (header (106), {0, 0, 0, 11, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0}));
    // (a void argument is the var form of one byte, 00, behind its count)

    command.value = juce::Array<juce::var>{3};
    // A round trip with a real argument checks that decoding reads the var list back along with
    // the device key.
    auto withArgument = decode<CommandMessage<106>> (encode (command));
    EXPECT_EQ ((int) withArgument.value[0], 3);
    EXPECT_EQ (withArgument.deviceKey, -1);

    MeterDataMessage<107> meters;
    meters.nodeUid = 0x0102030405060708LL;
    meters.deviceKey = 2;
    // The 64-bit node uid is written big-endian, 01 to 08, followed by the device key and a zero
    // value count.
    EXPECT_EQ (encode (meters), concat (header (107), {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 2, 0, 0, 0, 0}));

    SoundIdMeasureMessage measure;
    measure.answer = 1;
    EXPECT_EQ (encode (measure), concat (header (108), {0, 0, 0, 1}));

    SoundIdImportProfileMessage import;
    import.accepted = 1;
    import.mode = 1;
    import.profileName = "abc";
    import.profileIndex = 4;
    // After accepted and mode, the string count of 4 covers "abc" plus its terminating zero byte,
    // and profileIndex 4 follows.
    EXPECT_EQ (encode (import),
               concat (header (109), {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 'a', 'b', 'c', 0, 0, 0, 0, 4}));

    // A default text encodes as a count of 1 followed by a lone zero byte, the same string form as
    // the profile name above.
    EXPECT_EQ (encode (SoundIdImportStatusMessage()), concat (header (110), {0, 0, 0, 1, 0}));
    EXPECT_EQ (encode (SoundIdConnectedDevicesMessage()), concat (header (111), {0, 0, 0, 1, 0}));
    EXPECT_EQ (encode (SoundIdExportAbortedMessage()), concat (header (112), {0, 0, 0, 1, 0}));
}

TEST (MessageCatalogue, RoundTripAndCopies)
{
    MeterDataMessage<107> meters;
    meters.nodeUid = -5;
    meters.deviceKey = 1;
    meters.values = {juce::Array<juce::var>{1, 2}, juce::var(), juce::Array<juce::var>{65535}};

    auto back = decode<MeterDataMessage<107>> (encode (meters));
    EXPECT_EQ (back.nodeUid, -5);
    ASSERT_EQ (back.values.size(), 3u);
    // The third value's nested array holding 65535 checks that the list and its element survive
    // the round trip intact.
    EXPECT_EQ ((int) back.values[2][0], 65535);

    // A copy serialises its own fields.
    auto copy = back;
    copy.deviceKey = 9;
    EXPECT_EQ (decode<MeterDataMessage<107>> (encode (copy)).deviceKey, 9);
    EXPECT_EQ (back.deviceKey, 1);

    SoundIdImportProfileMessage import;
    import.profileName = juce::String (juce::CharPointer_UTF8 ("ROOM \xc3\xa9"));
    EXPECT_EQ (decode<SoundIdImportProfileMessage> (encode (import)).profileName, import.profileName);
}

TEST (MessageCatalogue, MalformedInputIsRejected)
{
    // A block that claims 1000 bytes with 10 left.
    auto claim = concat (header (105), {0, 0, 0x03, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_THROW (decode<ValueTreeMessage<105>> (claim), corvane::network::CorvaneNetworkException);

    // A list count beyond the remaining bytes divided by four.
    auto list = concat (header (107), {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x00, 0x0F, 0x42, 0x40, 0, 0, 0, 0});
    EXPECT_THROW (decode<MeterDataMessage<107>> (list), corvane::network::CorvaneNetworkException);

    // A message that does not fit its buffer fails in the encoder.
    ValueTreeMessage<105> big;
    // 100 bytes of data cannot fit a 50-byte buffer together with the header and length.
    big.data.setSize (100);
    EXPECT_THROW (encode (big, 50), corvane::network::CorvaneNetworkException);
}

TEST (MessageCatalogue, DispatchThroughTheMap)
{
    corvane::network::MessageClientMap map;
    int received = 0;
    map.registerMessageHandler<SoundIdImportStatusMessage> ([&] (const SoundIdImportStatusMessage& m)
                                                            { received += m.text == "bad file" ? 1 : 100; });

    SoundIdImportStatusMessage status;
    status.text = "bad file";
    const auto encoded = encode (status);
    NetworkMessage buffer (encoded.getData(), encoded.getSize());
    auto stream = NetworkStream::forReading (buffer);
    // The map reads the message type from the stream itself and decodes the registered message
    // type.
    map.handleMessage (stream);
    EXPECT_EQ (received, 1);
}

// Texts from a peer that are not valid UTF-8 make their message fail to decode, so no handler
// ever holds a string that JUCE's text functions would read past.
TEST (MessageCatalogue, TextsThatAreNotUtf8AreRefused)
{
    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock (const juce::String&)> encodeWithText;
        std::function<void (corvane::network::MessageClientMap&, juce::StringArray&)> registerHandler;
    };

    // The prototype message exists only so its type can be deduced. field is a pointer to the
    // juce::String member under test, used both to set the text and to read it back in the
    // handler.
    auto row = [] (const char* name, auto field, auto message)
    {
        using Message = decltype (message);
        return Case{name,
                    [field] (const juce::String& text)
                    {
                        Message m;
                        m.*field = text;
                        return encode (m);
                    },
                    [field] (corvane::network::MessageClientMap& map, juce::StringArray& seen) {
                        map.registerMessageHandler<Message> ([field, &seen] (const Message& m)
                                                             { seen.add ((m.*field).toUpperCase()); });
                    }};
    };

    const Case cases[] = {
        row ("100 name", &corvane::network::AnnounceMessage::name, corvane::network::AnnounceMessage()),
        row ("109 profile name", &SoundIdImportProfileMessage::profileName, SoundIdImportProfileMessage()),
        row ("110 text", &SoundIdImportStatusMessage::text, SoundIdImportStatusMessage()),
        row ("111 text", &SoundIdConnectedDevicesMessage::text, SoundIdConnectedDevicesMessage()),
        row ("112 text", &SoundIdExportAbortedMessage::text, SoundIdExportAbortedMessage()),
    };

    // Broken sequences of the same length as the marker they replace, so every count stays right.
    const std::vector<std::vector<std::uint8_t>> invalid = {
        {0xC3, 0x28, 0x41, 0x41}, {0xFF, 0x41, 0x41, 0x41}, {0x41, 0x41, 0x41, 0xE2}, {0xF0, 0x9F, 0x98, 0x41}};

    for (const auto& c : cases)
    {
        corvane::network::MessageClientMap map;
        juce::StringArray seen;
        c.registerHandler (map, seen);

        auto deliver = [&map] (const juce::MemoryBlock& bytes)
        {
            NetworkMessage buffer (bytes.getData(), bytes.getSize());
            auto stream = NetworkStream::forReading (buffer);
            map.handleMessage (stream);
        };

        // A valid text must get through first, so the later refusals cannot be blamed on the
        // encoding or the registration.
        const auto valid = juce::String::fromUTF8 ("ok \xc3\xa9");
        deliver (c.encodeWithText (valid));
        ASSERT_EQ (seen, juce::StringArray ({valid.toUpperCase()})) << c.name;

        for (const auto& bytes : invalid)
        {
            // Encoding a four-byte marker and overwriting it in place keeps every length prefix
            // right for the broken bytes.
            auto encoded = c.encodeWithText ("MARK");
            auto* data = static_cast<std::uint8_t*> (encoded.getData());
            auto* end = data + encoded.getSize();
            // std::search returns the first occurrence, and the marker is expected to appear once,
            // inside the text field.
            auto* marker = std::search (data, end, "MARK", "MARK" + 4);
            ASSERT_NE (marker, end) << c.name;
            std::copy (bytes.begin(), bytes.end(), marker);
            deliver (encoded);
        }

        // The count is still 1, showing that none of the four broken encodings reached the
        // handler.
        EXPECT_EQ (seen.size(), 1) << c.name;
    }
}
