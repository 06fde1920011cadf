// Randomised malformed, truncated and oversized input for every decoder of the peer layer, run
// for a bounded number of rounds with fixed seeds so that a failure can be replayed. Inputs that
// once broke a decoder are kept as fixed rows in CodecTests (HostileVarPayloadsAreRefused).

#include "LoopbackPeers.h"

#include "core/CorvaneBaseMessage.h"
#include "core/CorvaneNetworkException.h"
#include "core/MessageClientMap.h"
#include "core/NodeType.h"
#include "core/BinaryFormReader.h"

using namespace corvane::network;
using namespace corvane::network::test;
using corvane::test::pumpUntil;

namespace
{
struct Mixed : CorvaneBaseMessage
{
    Mixed()
        : CorvaneBaseMessage (104)
    {
        addAttribute (role);
        addAttribute (id);
        addAttribute (name);
        addAttribute (block);
        addAttribute (value);
        addAttribute (values);
        addAttribute (flag);
    }

    Mixed (const Mixed&) = default;

    NodeType role = NodeType::Server;
    long long id = 0;
    juce::String name;
    juce::MemoryBlock block;
    juce::var value;
    std::vector<juce::var> values;
    bool flag = false;
};

Bytes validMixed (juce::Random& random)
{
    Mixed m;
    m.id = random.nextInt64();
    m.name = juce::String::repeatedString ("n", random.nextInt (20));
    m.block.setSize ((size_t) random.nextInt (40), true);
    juce::Array<juce::var> list;
    list.add (random.nextInt(), "x", random.nextDouble());
    m.value = list;
    m.values = {juce::var (random.nextBool()), juce::var ("v"), juce::var (list)};
    return encode (m);
}

/** A damaged copy: truncated, with flipped bytes, or with a length field set huge. */
Bytes mutate (Bytes data, juce::Random& random)
{
    switch (random.nextInt (4))
    {
        case 0:
            // Truncates to any length from 0 up to the full size, so both an empty and an
            // unchanged copy can occur.
            data.resize ((size_t) random.nextInt ((int) data.size() + 1));
            break;
        case 1:
            // Flips one to five bytes. XOR with a value from 1 to 255 changes the byte it hits.
            for (int i = random.nextInt (5) + 1; --i >= 0 && !data.empty();)
                data[(size_t) random.nextInt ((int) data.size())] ^= (std::uint8_t) (1 + random.nextInt (255));
            break;
        case 2:
            if (data.size() > 4)
            {
                // at is at most size - 5, so the four written bytes stay inside the data.
                const auto at = (size_t) random.nextInt ((int) data.size() - 4);
                for (size_t i = 0; i < 4; ++i)
                    data[at + i] = i == 0 ? 0x7F : 0xFF;
            }
            break;
        default:
            // Appends up to 63 copies of a single random byte.
            data.resize (data.size() + (size_t) random.nextInt (64), (std::uint8_t) random.nextInt (256));
            break;
    }

    return data;
}

Bytes randomBytes (juce::Random& random, int maxSize)
{
    // The size is anywhere from 0 to maxSize inclusive.
    Bytes data ((size_t) random.nextInt (maxSize + 1));

    for (auto& b : data)
        b = (std::uint8_t) random.nextInt (256);

    return data;
}
} // namespace

TEST (DecoderFuzzTests, MessageDecodersOnlyEverThrowTheirOwnException)
{
    // The fixed seed makes every round reproducible from its number.
    juce::Random random (20261213);

    for (int round = 0; round < 20000; ++round)
    {
        // Even rounds damage a valid encoding. Odd rounds use pure noise of up to 200 bytes.
        const auto data = round % 2 == 0 ? mutate (validMixed (random), random) : randomBytes (random, 200);
        auto message = received (data);
        auto stream = NetworkStream::forReading (message);
        Mixed decoded;

        // Only the decoder's own exception is caught. Anything else escapes and fails the test.
        try
        {
            decoded.deserialise (stream);
        }
        catch (const CorvaneNetworkException&)
        {
        }

        // However the decode ends, the reader must not have moved past the bytes that were
        // written.
        ASSERT_LE (stream.readPosition, stream.writePosition) << "round " << round;
    }
}

TEST (DecoderFuzzTests, VarReaderSurvivesRandomInput)
{
    juce::Random random (4711);
    int accepted = 0;

    for (int round = 0; round < 20000; ++round)
    {
        Bytes data = randomBytes (random, 64);

        // Half the rounds start with a valid-looking array header so the reader goes deep.
        if (round % 2 == 0 && data.size() > 5)
        {
            data[0] = 0x01;
            data[2] = 0x07;
            data[3] = 0x01;
        }

        juce::var value;
        BinaryFormReader reader (data.data(), data.size());

        // A var that is accepted is written out and read back. The two writes must be
        // byte-identical, which checks that the reader and JUCE's writer agree.
        if (reader.readVar (value))
        {
            // Whatever the reader accepts is a var JUCE writes again, and reads back the same.
            ++accepted;
            juce::MemoryOutputStream written;
            value.writeToStream (written);

            juce::var again;
            ASSERT_TRUE (BinaryFormReader (written.getData(), written.getDataSize()).readVar (again)) << "round " << round;
            juce::MemoryOutputStream rewritten;
            again.writeToStream (rewritten);
            EXPECT_EQ (written.getMemoryBlock(), rewritten.getMemoryBlock()) << "round " << round;
        }

        // The reader must never report more bytes remaining than it was given.
        ASSERT_LE (reader.getNumBytesRemaining(), data.size()) << "the reader stays inside its bytes, round " << round;
    }

    EXPECT_GT (accepted, 0) << "some rounds must reach a complete var";
}

TEST (DecoderFuzzTests, MessageMapSurvivesDamagedMessagesOfEveryRegisteredType)
{
    MessageClientMap map;
    int delivered = 0;
    // The handler only counts deliveries, and that count is used at the end to prove that the map
    // still dispatches.
    map.registerMessageHandler<Mixed> ([&] (const Mixed&) { ++delivered; });

    juce::Random random (99);

    for (int round = 0; round < 20000; ++round)
    {
        auto data = mutate (validMixed (random), random);

        // Every third non-empty round also replaces the first byte with a random value.
        if (!data.empty() && round % 3 == 0)
            data[0] = (std::uint8_t) random.nextInt (256);

        auto message = received (data);
        auto stream = NetworkStream::forReading (message);
        // The map has no try block around it here, so it must absorb damaged input without
        // throwing.
        map.handleMessage (stream);
    }

    auto message = received (validMixed (random));
    auto stream = NetworkStream::forReading (message);
    const auto before = delivered;
    map.handleMessage (stream);
    EXPECT_EQ (delivered, before + 1) << "the map still works after the damaged input";
}

TEST (DecoderFuzzTests, LinksSurviveRandomByteStreams)
{
    LoopbackEndpoint server ({}, 70000);
    ASSERT_TRUE (server.listen());
    juce::Random random (1234);

    for (int round = 0; round < 40; ++round)
    {
        // Each round opens a fresh raw connection and waits until the server has made one
        // connection per round.
        auto client = rawClient (server.port());
        ASSERT_TRUE (pumpUntil ([&] { return server.made.size() == round + 1; })) << "round " << round;
        Bytes stream;

        // Valid frames, damaged frames and noise, in random order.
        for (int piece = random.nextInt (6); --piece >= 0;)
        {
            Bytes part;

            switch (random.nextInt (3))
            {
                case 0:
                    part = block (randomBytes (random, 100));
                    break;
                case 1:
                    part = mutate (block (randomBytes (random, 100)), random);
                    break;
                default:
                    part = randomBytes (random, 100);
                    break;
            }

            stream.insert (stream.end(), part.begin(), part.end());
        }

        if (!stream.empty())
            writeAll (*client, stream);

        client->close();
        // Closing must end as one lost link on the server with no connection left behind. A stream
        // that wedged a link would stall here.
        ASSERT_TRUE (pumpUntil ([&] { return server.lost.size() == round + 1; })) << "round " << round;
        EXPECT_EQ (server.manager.getNumConnections(), 0);
    }

    EXPECT_EQ (server.lost.size(), 40) << "every link ended as lost and was removed";
}
