// Seeded random and damaged input for everything of the SoundID link that reads outside data:
// the message decoders behind the link's dispatcher, live connections, and the profile reader.
// Each runs a bounded number of rounds with a fixed seed, so a failure can be replayed; an input
// that once broke something stays as a fixed row of the tables in the other test files.

#include "LinkFixture.h"

#include "SoundId/SoundIDProfileParser.h"

using namespace Corvane::VexaSoundId;
using namespace Corvane::VexaSoundId::test;
namespace wire = corvane::test::soundid;

namespace
{
std::string randomText (juce::Random& random, int maxLength)
{
    std::string text ((size_t) random.nextInt (maxLength + 1), ' ');

    for (auto& c : text)
        c = (char) (1 + random.nextInt (255));

    return text;
}

/** A well-formed request of a random one of the six types. */
wire::Bytes validRequest (juce::Random& random)
{
    const auto type = (std::uint8_t) (110 + random.nextInt (6));
    const auto head = wire::header (type, (std::uint32_t) random.nextInt(), (std::uint32_t) random.nextInt());

    if (type == 110)
        return wire::join ({head, wire::u32 ((std::uint32_t) random.nextInt())});

    if (type == 113)
    {
        wire::Bytes data ((size_t) random.nextInt (64));

        for (auto& b : data)
            b = (std::uint8_t) random.nextInt (256);

        return wire::join ({head, wire::bytes (data)});
    }

    return wire::join ({head, wire::text (randomText (random, 64))});
}

/** A damaged copy: cut short, bytes flipped, a count made huge, or junk appended. */
wire::Bytes mutate (wire::Bytes data, juce::Random& random)
{
    switch (random.nextInt (4))
    {
        case 0:
            data.resize ((size_t) random.nextInt ((int) data.size() + 1));
            break;
        case 1:
            for (int i = random.nextInt (4) + 1; --i >= 0 && !data.empty();)
                data[(size_t) random.nextInt ((int) data.size())] ^= (std::uint8_t) (1 + random.nextInt (255));
            break;
        case 2:
            if (data.size() >= wire::header (0).size() + 4)
            {
                // The payload field's count, right after the header.
                const auto count =
                    wire::u32 (random.nextBool() ? 0xFFFFFFFFu : (std::uint32_t) random.nextInt (1 << 20));
                std::copy (count.begin(), count.end(), data.begin() + (std::ptrdiff_t) wire::header (0).size());
            }
            break;
        default:
            data.resize (data.size() + (size_t) random.nextInt (32), (std::uint8_t) random.nextInt (256));
            break;
    }

    return data;
}

/** A SoundID profile document with every key, to damage. */
const juce::String sampleProfile = R"({
  "name": "Studio A", "safe_headroom": 8.5, "target_mode": "flat",
  "profile_configs": [{"id": 1, "sample_rate": 44100}, {"id": 2, "sample_rate": 48000}],
  "channel_config": [
    {"profile_id": 1, "channels": [
      {"type": "L", "balance_gain": -1.5, "delay": 0.25, "post_gain": 0, "pre_gain": -3,
       "coefs": [[1.0, -1.9, 0.9, 1.0, -1.9, 0.91], [1, 0, 0, 1, 0, 0]],
       "peqFilters": [{"frequency": 120, "gain": -3.5, "qFactor": 4.1}]},
      {"type": " sub ", "balance_gain": 2, "delay": 1}]},
    {"profile_id": 2, "channels": [{"type": "R", "coefs": [[1, 2, 3, 1, 4, 5]]}]}]
})";

juce::String damageJson (juce::String text, juce::Random& random)
{
    static const juce::String alphabet ("{}[]\",:0123456789.-+eE \\ntrufalsLRCx");

    for (int edits = 1 + random.nextInt (6); --edits >= 0;)
    {
        const auto at = random.nextInt (text.length() + 1);
        const auto piece = juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

        switch (random.nextInt (4))
        {
            case 0:
                text = text.substring (0, at) + text.substring (at + 1);
                break;
            case 1:
                text = text.substring (0, at) + piece + text.substring (at);
                break;
            case 2:
                text = text.substring (0, at);
                break;
            default:
                text = text.substring (0, at) + juce::String::repeatedString (piece, random.nextInt (300)) +
                       text.substring (at);
                break;
        }
    }

    return text;
}

/** Reads everything a profile offers, so a damaged one is walked through fully. */
void readAll (const Sonarworks::Profile& profile)
{
    for (const auto rate : {-1, 44100, 48000})
    {
        for (int position = -1; position < profile.getNumChannels() + 1; ++position)
        {
            (void) profile.getCoefficientsForChannel (position, rate);
            (void) profile.getBalanceGainForType (position, rate);
            (void) profile.getParametricParametersForChannel (position);
        }

        (void) profile.getConfigsForSamplerate (rate);
    }
}
} // namespace

TEST (FuzzTests, DamagedPayloadsNeverReachPastTheirBytes)
{
    LinkFixture link; // its handlers decode all six types
    SyncMessageDispatcher dispatcher (link.controller.getMessageHandlers());
    juce::Random random (20261213);

    for (int round = 0; round < 30000; ++round)
    {
        auto data = round % 3 == 2 ? wire::Bytes() : mutate (validRequest (random), random);

        // Every third round: a type byte around the link's range, followed by 0xFF bytes.
        if (data.empty())
            data = wire::join (
                {{(std::uint8_t) (108 + random.nextInt (10))}, wire::Bytes ((size_t) random.nextInt (40), 0xFF)});

        // Exactly the payload's bytes, so AddressSanitizer sees any read beyond them.
        corvane::network::NetworkMessage message (data.data(), data.size());
        dispatcher.dispatch (message);
    }

    const auto before = link.handled.size();
    const auto valid = validRequest (random);
    corvane::network::NetworkMessage message (valid.data(), valid.size());
    dispatcher.dispatch (message);
    EXPECT_EQ (link.handled.size(), before + 1) << "the map still works after the damaged input";
}

TEST (FuzzTests, LiveConnectionsSurviveDamagedFramesAndNoise)
{
    LinkFixture link;
    juce::Random random (4242);

    for (int round = 0; round < 40; ++round)
    {
        // One program at a time: the previous one has closed and its connection has gone.
        ASSERT_TRUE (pumpUntil ([&] { return link.controller.getNumConnections() == 0; })) << "round " << round;
        auto client = link.connect();
        wire::Bytes stream;

        for (int piece = 1 + random.nextInt (8); --piece >= 0;)
        {
            const auto framed = random.nextInt (3) == 0 ? wire::frame (mutate (validRequest (random), random))
                                                        : wire::frame (validRequest (random));
            stream.insert (stream.end(), framed.begin(), framed.end());
        }

        // Every fourth connection ends with noise, which may break its framing and close it.
        if (round % 4 == 3)
        {
            const auto noise = randomText (random, 200);
            stream.insert (stream.end(), noise.begin(), noise.end());
        }

        ASSERT_TRUE (client->send (stream));
        corvane::test::pumpFor (10);
    }

    ASSERT_TRUE (pumpUntil ([&] { return link.controller.getNumConnections() == 0; }));
    auto client = link.connect();
    const auto before = link.handled.size();
    ASSERT_TRUE (client->send (wire::frame (wire::join ({wire::header (114), wire::text ("")}))));
    ASSERT_TRUE (pumpUntil ([&] { return link.handled.size() > before; }));
    EXPECT_EQ (link.handled.back().message->connectionId, link.accepted.back()) << "the link still serves";
}

TEST (FuzzTests, DamagedAndRandomProfilesGiveAProfile)
{
    juce::Random random (1803);
    int valid = 0;

    for (int round = 0; round < 20000; ++round)
    {
        // Random bytes arrive as the link's text codec builds them: taken with their length, so
        // malformed UTF-8 reaches the reader as it is.
        const auto noise = randomText (random, 200);
        const auto text = round % 4 == 3 ? juce::String::fromUTF8 (noise.data(), (int) noise.size())
                                         : damageJson (sampleProfile, random);
        const auto profile = Sonarworks::SoundIDProfileParser::createProfileFromJson (text);
        ASSERT_NE (profile, nullptr) << "round " << round;

        if (profile->isValid())
        {
            ++valid;
            readAll (*profile);
        }
    }

    EXPECT_GT (valid, 100) << "some damaged documents still read as documents";
}
