// Room-correction edits from a client reach the devices as filter blocks and coefficient words.

#include "HostScenario.h"
#include "eq/CoefficientUtilities.h"
#include "model/IDs.h"
#include "profiles/ProfileExportManager.h"
#include "profiles/ProfileImportHandler.h"
#include "testing/CoefficientWords.h"
#include "testing/TemporaryFolder.h"

#include <cmath>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
const juce::String flagshipAt{"1100000"}, compactAt{"205"};

/** The flagship's room-correction unit and the request code of memory writes. */
const juce::String memWrite{"request=3 get=0 unit=61"};

// Turns bytes into one lowercase hex run with no separators, so it can be matched against the
// journal's request text.
juce::String hexOf (const std::vector<uint8_t>& bytes)
{
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0).toLowerCase();
}

// Writes each 32-bit word lowest byte first; for example, 1 << 30 (0x40000000) becomes "00000040",
// and five such words make 40 hex digits.
template <std::size_t n> juce::String hexOfWords (const std::array<int32_t, n>& words)
{
    std::vector<uint8_t> bytes;

    for (const auto word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((uint8_t) ((uint32_t) word >> shift));

    return hexOf (bytes);
}

// Reverses hexOfWords through wordsOf, so a mismatch in an upload is reported as numbers rather
// than as hex text.
std::vector<int32_t> wordsOfHex (const juce::String& hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return wordsOf (std::vector<uint8_t> (data, data + block.getSize()));
}

class RoomCorrection : public HostScenario
{
protected:
    void SetUp() override
    {
        HostScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        // The two locations set here are the ones every waitForRequests and journal call below
        // filters on.
        flagship = plug ("flagship", "e", "114", flagshipAt);
        compact = plug ("compact", "13", "100", compactAt);
        ASSERT_TRUE (connectClient (2));
    }

    juce::ValueTree channel (const juce::String& uid, int index) const
    {
        const auto roomCorrection = device (uid).getChildWithName (IDs::State).getChildWithName (IDs::RoomCorrection);
        return childWithIndex (roomCorrection, IDs::Channel, index);
    }

    juce::ValueTree band (const juce::String& uid, int channelIndex, int index) const
    {
        return childWithIndex (channel (uid, channelIndex), IDs::Band, index);
    }

    juce::String flagship, compact;
};
} // namespace

TEST_F (RoomCorrection, FlagshipCoefficientTextsAndShelvesBecomeMemoryWrites)
{
    // A client's coefficient text is uploaded as 30-bit fixed-point words.
    auto coefficients = ServiceClient::findParam (band (flagship, 1, 0), "coef48");
    ASSERT_TRUE (coefficients.isValid());
    coefficients.setProperty (IDs::value, "[1, 0, 0, 0, 0]", nullptr);
    // The address is 0x8000 | channel << 8 | slot << 5 | band, the same layout as in the loop
    // below; channel 1, slot 1 (48 kHz, the coef48 text) and band 0 give 0x8120 = 33056.
    const auto address = 0x8000 | 1 << 8 | 1 << 5 | 0;
    // A coefficient of 1 becomes 1 << 30, and the four zeros stay 0.
    EXPECT_TRUE (waitForRequests (flagshipAt, memWrite + " value=" + juce::String (address) +
                                                  " data=" + hexOfWords (std::array<int32_t, 5>{1 << 30, 0, 0, 0, 0})));

    // Band 18 as a first-order high shelf at 6 dB: the block carries the whole gain, the
    // coefficients are computed at 3 dB and copied to band 19.
    const auto shelf = band (flagship, 1, 18);
    // The current frequency is read back rather than chosen, so the expected block holds the
    // band's own frequency in its low and high bytes.
    const auto frequency = (int) ServiceClient::findParam (shelf, IDs::freq)[IDs::value];
    ServiceClient::findParam (shelf, IDs::filterType).setProperty (IDs::value, 6, nullptr);
    ServiceClient::findParam (shelf, IDs::gain).setProperty (IDs::value, 6.0, nullptr);

    // A block address has no 0x8000 bit and no slot: it is only channel << 8 | band, here 256 | 18
    // = 274.
    const std::vector<uint8_t> block{6, 0, (uint8_t) frequency, (uint8_t) (frequency >> 8), 0x00, 0x06, 182, 0};
    EXPECT_TRUE (
        waitForRequests (flagshipAt, memWrite + " value=" + juce::String (1 << 8 | 18) + " data=" + hexOf (block)));

    const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0};

    // Each slot is one of the four rates. The expected words come from the same calculation at
    // half the gain (3 dB) and Q 0.71, and each set must reach both band 18 and band 19.
    for (int slot = 0; slot < 4; ++slot)
    {
        shared::Filter::BiquadCoefficients expected{};
        shared::Filter::calculateBiquadFilter ((float) rates[slot], shared::FilterIds::highShelf1stOrder,
                                               (float) frequency, 3.0f, 0.71f, expected);
        const auto words = shared::Filter::CoefficientUtilities::toXmosFixedPointIntFormat (expected);

        for (int b : {18, 19})
        {
            const auto at = memWrite + " value=" + juce::String (0x8000 | 1 << 8 | slot << 5 | b);
            EXPECT_TRUE (waitForRequests (flagshipAt, at + " data=" + hexOfWords (words)))
                << "slot " << slot << " band " << b;
            // Besides matching the text, the last upload at this address is decoded and compared
            // word by word. A failure then shows which coefficient differs.
            const auto uploads = journal (flagshipAt, at);
            ASSERT_FALSE (uploads.isEmpty());
            EXPECT_EQ (wordsOfHex (uploads.getLast()["data"].toString()), toVector (words))
                << "slot " << slot << " band " << b;
        }
    }

    // The band's quality param must settle on 0.71, the Q used above; the tolerance allows for
    // floating-point rounding.
    EXPECT_TRUE (waitFor (
        [&]
        {
            return std::abs ((double) ServiceClient::findParam (band (flagship, 1, 18), IDs::quality)[IDs::value] -
                             0.71) < 1.0e-4;
        }));
}

TEST_F (RoomCorrection, FlagshipCrossoverSectionsCarryTheirQ)
{
    // Channel 4 (SUB) gets the low-pass, every other channel the high-pass; both sections of a
    // channel carry Q 139 and 334 (x 256).
    for (const auto& [index, type] : {std::pair{1, 3}, std::pair{4, 1}})
    {
        SCOPED_TRACE ("channel " + juce::String (index));
        const auto node = channel (flagship, index);
        // The crossover is moved to whichever of 120 and 121 it does not hold, so setting it is
        // always a change that produces a write. Both values fit in one byte, so the high
        // frequency byte stays 0.
        const int frequency = (int) ServiceClient::findParam (node, IDs::crossover)[IDs::value] == 120 ? 121 : 120;
        ServiceClient::findParam (node, IDs::crossover).setProperty (IDs::value, frequency, nullptr);
        ServiceClient::findParam (node, IDs::crossoverEnabled).setProperty (IDs::value, 1, nullptr);

        // The first section carries Q 139 in one byte. The second carries 334 = 0x014E, written
        // low byte first as 0x4E, 0x01.
        const std::vector<uint8_t> first{(uint8_t) type, 0, (uint8_t) frequency, 0, 0, 0, 139, 0};
        const std::vector<uint8_t> second{(uint8_t) type, 0, (uint8_t) frequency, 0, 0, 0, 0x4E, 0x01};
        // Section addresses are channel << 8 | 20 and | 21; for channel 4 these are 1044 and 1045.
        EXPECT_TRUE (waitForRequests (flagshipAt, memWrite + " value=" + juce::String (index << 8 | 20) +
                                                      " data=" + hexOf (first)));
        EXPECT_TRUE (waitForRequests (flagshipAt, memWrite + " value=" + juce::String (index << 8 | 21) +
                                                      " data=" + hexOf (second)));
    }
}

TEST_F (RoomCorrection, CompactCoefficientTextsBecomeVendorWords)
{
    // The device holds the feedback coefficients with their sign inverted: a biquad a1 of -1.5
    // travels as 1.5 x 2^30.
    auto coefficients = ServiceClient::findParam (band (compact, 1, 0), "coef96");
    ASSERT_TRUE (coefficients.isValid());
    coefficients.setProperty (IDs::value, "[1, 0, 0, -1.5, 0]", nullptr);

    // The a1 of -1.5 is sent inverted: 1.5 x 2^30 = 1610612736.
    const auto words = std::array<int32_t, 5>{1 << 30, 0, 0, 1610612736, 0};
    EXPECT_TRUE (
        waitForRequests (compactAt, "request=1 get=0 type=2 instance=0 parameter=29 data=" + hexOfWords (words)));
}

TEST_F (RoomCorrection, CompactReadBackSurvivesAProfileExportAndImport)
{
    // Band 2 of LEFT as the device holds it in biquad form, reported with a 20-byte answer:
    // b0, b1, b2, -a1, -a2.
    shared::Filter::BiquadCoefficients filter{};
    shared::Filter::calculateBiquadFilter (96000.0f, shared::FilterIds::parametric, 100.0f, 6.0f, 2.0f, filter);
    const auto words = shared::Filter::CoefficientUtilities::toXmosFixedPointIntFormat (filter);
    // Gives the host the device-side words of a parametric biquad at 96 kHz, which the service
    // should read back into the band's text.
    command ("compact-change " + compactAt + " 2 0 31 " + hexOfWords (words));

    const auto coefficients = [this] { return ServiceClient::findParam (band (compact, 1, 2), "coef96"); };
    ASSERT_TRUE (waitFor (
        [&]
        {
            const auto numbers = juce::JSON::parse (coefficients()[IDs::value].toString());
            // The read-back text holds six numbers. Its first number, scaled by 2^30, must come
            // within one unit of the uploaded b0 word.
            return numbers.size() == 6 && std::abs ((double) numbers[0] * (1 << 30) - words[0]) < 1.0;
        }));

    // Exported as the client exports the active slot, then the band is edited.
    const auto folder = createTemporaryFolder ("corvane-rc-profile");
    const auto file = folder.getChildFile ("room.kvt");
    auto exported = device (compact);
    // Exports the active profile slot of the mirrored tree, as the client would. This must happen
    // before the edit below changes the band.
    const auto slot =
        (int) shared::ProfileImportHandler::getActiveProfileParam (exported.getChildWithName (IDs::State))[IDs::index];
    shared::ProfileExportManager exporter (exported);
    exporter.exportProfile (slot, file);
    ASSERT_TRUE (file.existsAsFile());

    coefficients().setProperty (IDs::value, "[1, 0, 0, 0, 0]", nullptr);
    const juce::String upload{"request=1 get=0 type=2 instance=0 parameter=31"};
    // Only the first word is given; the array zero-fills the other four, so the expected upload is
    // 1 << 30 followed by four zeros.
    ASSERT_TRUE (waitForRequests (compactAt, upload + " data=" + hexOfWords (std::array<int32_t, 5>{1 << 30})));

    // The import puts the read-back text back: the device gets its own words again (and 0 for
    // the sixth, which a biquad answer does not carry).
    ASSERT_TRUE (sendCommand (compact, 9, juce::Array<juce::var>{"", file.getFullPathName(), slot}));
    // The expected data is the five read-back words plus one zero word for the sixth coefficient,
    // since a biquad answer does not carry one.
    const auto restored = hexOfWords (words) + "00000000";
    EXPECT_TRUE (waitForRequests (compactAt, upload + " data=" + restored));
    // The last upload itself is checked, not just any earlier match in the journal, so the import
    // must be the final write.
    EXPECT_EQ (journal (compactAt, upload).getLast()["data"].toString(), restored);
    folder.deleteRecursively();
}
