/*
 * Tests the compact room-correction model: the channel and band tree it builds, the filter blocks
 * and coefficient words it writes for bands, shelf pairs and crossover sections, the coefficient
 * texts it takes from clients and from the device, and its migration of old profiles at
 * construction. Expected coefficient words come from the shared coefficient routines at 96 kHz,
 * converted to the device's fixed-point words, and blockBytes builds the expected filter blocks.
 * Writes for channel c go to instance c-1, and band b's coefficients go to parameter 29+b. build()
 * is kept separate so a test can seed the simulated device before the model reads it.
 */
#include "CompactTestDevice.h"
#include "TestInterfaces.h"
#include "testing/CoefficientWords.h"

#include "Device/USB/VexaMini/VexaMiniRoomCorrectionModel.h"
#include "eq/CoefficientUtilities.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"

using namespace corvane::test;
namespace IDs = shared::IDs;
namespace FilterIds = shared::FilterIds;
namespace Utilities = shared::Filter::CoefficientUtilities;

namespace
{
// Gives five biquad words (b0, b1, b2, -a1, -a2), computed for a 96 kHz sample rate.
std::vector<int32_t> biquadWords (FilterIds::FilterTypeId type, float f, float gain, float q)
{
    shared::Filter::BiquadCoefficients c{};
    shared::Filter::calculateBiquadFilter (96000.0f, type, f, gain, q, c);
    return toVector (Utilities::toXmosFixedPointIntFormat (c));
}

// Gives six state-variable words for the same sample rate.
std::vector<int32_t> svfWords (FilterIds::FilterTypeId type, float f, float gain, float q)
{
    shared::Filter::SvfCoefficients c{};
    shared::Filter::calculateSVFilter (96000.0f, type, f, gain, q, c);
    return toVector (Utilities::toXmosFixedPointIntFormat (c));
}

// Gain and Q are raw block words in 256ths, as the tests use them: 1536 is 6 dB and 182 is a Q of
// 182 / 256 ≈ 0.711.
std::vector<uint8_t> blockBytes (uint8_t type, uint16_t frequency, int16_t gain, int16_t q)
{
    const auto bytes = FilterMemBlock{type, 1, frequency, gain, q}.toBytes();
    return {bytes.begin(), bytes.end()};
}

/** Band coefficients travel through their JSON text, whose shortest decimal form may move a
    word by one unit in the last place; crossover sections do not. */
void expectNear (const std::vector<int32_t>& actual, const std::vector<int32_t>& expected, int context = -1)
{
    // A size mismatch stops the check before the loop indexes past the shorter vector.
    ASSERT_EQ (actual.size(), expected.size()) << context;

    // A tolerance of one word covers the last-place change a coefficient can pick up on its way
    // through JSON text.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR ((double) actual[i], (double) expected[i], 1.0) << context << " word " << i;
}

/** The compact room-correction model over a populated simulated device. */
class VexaMiniRoomCorrectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (compact.device, nullptr); }

    void build()
    {
        model = std::make_unique<VexaMiniRoomCorrectionModel> (state, interface.getValueModelService(),
                                                               compact.controls.get(), compact.synchroniser.get());
    }

    juce::ValueTree roomCorrection() const { return state.getChildWithName (IDs::RoomCorrection); }
    juce::ValueTree channel (int c) const { return roomCorrection().getChildWithProperty (IDs::index, c); }
    juce::ValueTree band (int c, int b) const { return channel (c).getChildWithProperty (IDs::index, b); }

    static juce::ValueTree param (juce::ValueTree parent, const juce::String& name)
    {
        return parent.getChildWithProperty (IDs::name, name);
    }

    static void write (juce::ValueTree parent, const juce::String& name, juce::var value)
    {
        param (parent, name).setProperty (IDs::value, value, nullptr);
    }

    /** The band's written coefficient words (parameter 29 + band of the channel). */
    std::vector<int32_t> lastCoefficients (int c, int b) const
    {
        // Returns an empty vector when nothing was written, so the comparisons fail instead of
        // reading back() of an empty list.
        const auto writes = compact.writes (2, (uint8_t) (c - 1), (uint8_t) (29 + b));
        return writes.empty() ? std::vector<int32_t>() : wordsOf (writes.back());
    }

    LogCapture log;
    CompactTestDevice compact;
    BareInterface interface;
    juce::ValueTree state{IDs::State};
    std::unique_ptr<VexaMiniRoomCorrectionModel> model;
};

TEST_F (VexaMiniRoomCorrectionTest, BuildsTheTreeAndReadsTheDevice)
{
    build();

    // The room-correction node is the last child that the model adds to state.
    const auto rc = state.getChild (state.getNumChildren() - 1);
    ASSERT_EQ (rc.getType(), IDs::RoomCorrection);
    EXPECT_EQ ((int) rc[IDs::maxNumFilterBands], 6);
    const juce::StringArray rootParams{"sync", "XAtten", "byps", "model"};

    for (int i = 0; i < rootParams.size(); ++i)
        EXPECT_EQ (rc.getChild (i)[IDs::name].toString(), rootParams[i]);

    const juce::StringArray sideParams{"coefMd", "X", "XOn", "eqByps", "byps", "add"};
    const juce::StringArray subParams{"eqCtrls", "coefMd", "eqByps", "byps", "add"};
    const juce::StringArray bandParams{"T", "F", "G", "Q", "Visible", "coef96"};

    for (int i = 0; i < sideParams.size(); ++i)
        EXPECT_EQ (channel (2).getChild (i)[IDs::name].toString(), sideParams[i]);

    for (int i = 0; i < subParams.size(); ++i)
        EXPECT_EQ (channel (3).getChild (i)[IDs::name].toString(), subParams[i]);

    for (int i = 0; i < bandParams.size(); ++i)
        EXPECT_EQ (band (3, 7).getChild (i)[IDs::name].toString(), bandParams[i]);

    EXPECT_EQ (channel (3)[IDs::smpteName].toString(), "SUB");
    EXPECT_EQ ((int) param (band (1, 4), IDs::freq)[IDs::defaultValue], 2200);

    for (int c = 1; c <= 3; ++c)
    {
        EXPECT_EQ ((int) param (channel (c), IDs::addFilterBand)[IDs::value], 6) << c;
        EXPECT_EQ ((int) param (band (c, 2), IDs::freq)[IDs::value], 300) << c;
        // Band 16's Q is fixed at 0.71 and cannot be edited.
        EXPECT_FLOAT_EQ ((float) (double) param (band (c, 16), IDs::quality)[IDs::value], 0.71f);
        EXPECT_FALSE ((bool) param (band (c, 16), IDs::quality)[IDs::editable]);
        // Read-back text always has six numbers.
        EXPECT_EQ (param (band (c, 3), IDs::coef96)[IDs::value].toString(), "[0.0, 0.0, 0.0, 0.0, 0.0, 0.0]");
    }

    EXPECT_EQ ((int) param (channel (1), IDs::crossover)[IDs::value], 100);
    EXPECT_EQ ((int) param (channel (1), IDs::crossoverEnabled)[IDs::value], 0);
    EXPECT_EQ ((int) param (channel (3), IDs::eqControlsAvailable)[IDs::value], 1);
    EXPECT_TRUE (log.contains ("Using filter model: BIQUAD"));
    // Building the model and reading the device writes nothing to it.
    EXPECT_EQ (compact.countWrites(), 0u);
    EXPECT_TRUE (compact.errors.isEmpty());
}

TEST_F (VexaMiniRoomCorrectionTest, ShelfPairsShareTheGainAndBlocksKeepIt)
{
    build();
    write (band (1, 17), IDs::filterType, 7);
    write (band (1, 17), IDs::gain, 6.0);

    // Band 17's block goes to parameter 22, which is band + 5. Its gain word is 6 × 256 = 1536,
    // and its Q word is 182.
    EXPECT_EQ (compact.writes (2, 0, 22).back(), blockBytes (7, 12800, 1536, 182));
    // The block's Q (182) goes into the coefficients.
    const auto expected = biquadWords (FilterIds::highShelf2ndOrder, 12800.0f, 3.0f, 182.0f / 256.0f);
    expectNear (lastCoefficients (1, 17), expected);
    expectNear (lastCoefficients (1, 19), expected);
    EXPECT_EQ (param (band (1, 19), IDs::coef96)[IDs::value], param (band (1, 17), IDs::coef96)[IDs::value]);
    EXPECT_FALSE ((bool) param (band (1, 17), IDs::quality)[IDs::editable]);

    // A shelf written to band 19 itself is computed with half its gain too.
    write (band (1, 19), IDs::gain, -4.0);
    // Band 19's own gain of -4 dB is halved to -2 dB for its coefficients.
    expectNear (lastCoefficients (1, 19), biquadWords (FilterIds::highShelf2ndOrder, 12800.0f, -2.0f, 182.0f / 256.0f));

    // A parametric band 17 feeds nobody.
    const auto band19Writes = compact.writes (2, 0, 48).size();
    write (band (1, 17), IDs::filterType, 8);
    // Band 17 is now parametric, so band 19's coefficients (parameter 48) receive no further
    // write.
    EXPECT_EQ (compact.writes (2, 0, 48).size(), band19Writes);
    EXPECT_TRUE ((bool) param (band (1, 17), IDs::quality)[IDs::editable]);

    // -0.3 dB is the word -77, halved towards zero to -38 for the coefficients.
    write (band (2, 16), IDs::gain, -0.3);
    // -0.3 × 256 = -76.8, which rounds to the block word -77. Halving gives -38.5, truncated
    // toward zero to -38, so the coefficients use -38 / 256 dB. Band 16 of channel 2 writes its
    // block to instance 1, parameter 21.
    EXPECT_EQ (compact.writes (2, 1, 21).back(), blockBytes (5, 25, -77, 182));
    expectNear (lastCoefficients (2, 16),
                biquadWords (FilterIds::lowShelf2ndOrder, 25.0f, -38.0f / 256.0f, 182.0f / 256.0f));
    EXPECT_EQ (lastCoefficients (2, 18), lastCoefficients (2, 16));

    // SVF: band 16 of type 8 still feeds band 18.
    write (roomCorrection(), IDs::filterModel, 1);
    // Switching to the state-variable model writes 1 to 5/0/12 as a four-byte word.
    EXPECT_EQ (compact.writes (5, 0, 12).back(), (std::vector<uint8_t>{1, 0, 0, 0}));
    write (band (3, 16), IDs::filterType, 8);
    // In the state-variable model the band carries six words, and band 18 still gets band 16's
    // words.
    EXPECT_EQ (lastCoefficients (3, 16).size(), 6u);
    EXPECT_EQ (lastCoefficients (3, 18), lastCoefficients (3, 16));
}

TEST_F (VexaMiniRoomCorrectionTest, CoefficientsOfEveryFilterType)
{
    build();
    const std::vector<int32_t> identity5{1073741824, 0, 0, 0, 0};
    const std::vector<int32_t> identity6{1073741824, 0, 0, 0, 0, 0};

    for (int svf : {0, 1})
    {
        write (roomCorrection(), IDs::filterModel, svf);

        for (int type = 0; type <= 14; ++type)
        {
            write (band (1, 2), IDs::filterType, type);
            const auto words = lastCoefficients (1, 2);
            const auto t = (FilterIds::FilterTypeId) type;
            const auto f = (float) (int) param (band (1, 2), IDs::freq)[IDs::value];
            const auto q = (float) (double) param (band (1, 2), IDs::quality)[IDs::value];
            // The expected Q is first passed through the block's Q field, so it is quantised to
            // 256ths just as the model's coefficients are.
            const auto q256 = FilterMemBlock::fromField (FilterMemBlock::toField (q));

            // Types 9, 10 and 11 give the identity filter, where 1073741824 = 2^30 is a
            // coefficient of 1. Type 14 gives all zeros. In the state-variable model, types 0, 2,
            // 4, 6 and 12 fall back to the six-word identity.
            if (type == 9 || type == 10 || type == 11)
                EXPECT_EQ (words, svf ? identity6 : identity5) << type;
            else if (type == 14)
                EXPECT_EQ (words, std::vector<int32_t> (svf ? 6 : 5, 0)) << type;
            else if (svf && (type == 0 || type == 2 || type == 4 || type == 6 || type == 12))
                EXPECT_EQ (words, identity6) << type; // no state-variable form: pass through
            else
                expectNear (words, svf ? svfWords (t, f, 0.0f, q256) : biquadWords (t, f, 0.0f, q256), type);
        }
    }
}

TEST_F (VexaMiniRoomCorrectionTest, CoefficientTextsFromClients)
{
    build();
    // Each text is a client's coefficient list with the words it should produce. 1 becomes 2^30.
    // In a five-number text the fourth value's sign is flipped, so -1.5 gives +1.5 × 2^30 =
    // 1610612736. A six-number text keeps the sign. The values 3 and -3 (flipped to +3) both
    // saturate to the int32 maximum, 2147483647.
    const std::pair<juce::String, std::vector<int32_t>> cases[] = {
        {"[1, 0, 0, 0, 0]", {1073741824, 0, 0, 0, 0}},
        {"[1, 0, 0, -1.5, 0]", {1073741824, 0, 0, 1610612736, 0}},
        {"[1, 0, 0, -1.5, 0, 0]", {1073741824, 0, 0, -1610612736, 0, 0}},
        {"[3, 0, 0, 0, -3]", {2147483647, 0, 0, 0, 2147483647}},
    };

    for (const auto& [text, words] : cases)
    {
        write (band (1, 3), IDs::coef96, text);
        EXPECT_EQ (lastCoefficients (1, 3), words) << text;
    }

    EXPECT_TRUE (log.contains ("H2D1 3coefs: [1, 0, 0, -1.5, 0, 0]"));

    const auto before = compact.countWrites();

    // Texts with fewer than five numbers, empty text, a JSON object and non-JSON text all write
    // nothing.
    for (const auto* text : {"[1, 0, 0]", "", "{}", "nonsense"})
        write (band (1, 3), IDs::coef96, text);

    EXPECT_EQ (compact.countWrites(), before);

    // A 20-byte answer is read back as six numbers, the device's words as they are and 0 for
    // the sixth.
    compact.simulated->changeOnDevice (
        2, 0, 30, std::vector<uint8_t>{0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0, 0, 0, 0});
    compact.drain();
    EXPECT_EQ (param (band (1, 1), IDs::coef96)[IDs::value].toString(), "[1.0, 0.0, 0.0, -1.5, 0.0, 0.0]");
    EXPECT_EQ (compact.countWrites(), before);

    // Answers of 0 to 3 bytes carry no word: the text stays.
    for (size_t length = 0; length < 4; ++length)
    {
        compact.simulated->changeOnDevice (2, 0, 30, std::vector<uint8_t> (length, 0x40));
        compact.drain();
        EXPECT_EQ (param (band (1, 1), IDs::coef96)[IDs::value].toString(), "[1.0, 0.0, 0.0, -1.5, 0.0, 0.0]")
            << length;
    }
}

TEST_F (VexaMiniRoomCorrectionTest, ReadBackTextsGoBackAsTheDevicesOwnWords)
{
    build();

    // An ordinary band as the device holds it: a biquad answer of 20 bytes (b0, b1, b2, -a1, -a2)
    // and a state-variable answer of 24.
    for (const auto& device : {biquadWords (FilterIds::parametric, 100.0f, 6.0f, 2.0f),
                               svfWords (FilterIds::parametric, 100.0f, 6.0f, 2.0f)})
    {
        SCOPED_TRACE (device.size());
        compact.simulated->changeOnDevice (2, 1, 29 + 4, bytesOf (device));
        compact.drain();
        const auto readBack = param (band (2, 4), IDs::coef96)[IDs::value].toString();

        // A different text is written first so that writing the read-back text is a real property
        // change; JUCE's setProperty does not notify for an unchanged value.
        write (band (2, 4), IDs::coef96, "[1, 0, 0, 0, 0]");
        // Writing back a six-number read-back text reproduces the device's own words exactly,
        // padded with 0 to six words.
        write (band (2, 4), IDs::coef96, readBack);

        auto expected = device;
        expected.resize (6, 0);
        EXPECT_EQ (lastCoefficients (2, 4), expected) << readBack;
    }
}

TEST_F (VexaMiniRoomCorrectionTest, CrossoverSections)
{
    build();
    // Collects writes to instance 1 (channel 2) at parameter 25 or above, which covers the
    // crossover blocks and their coefficients.
    const auto crossoverWrites = [this]
    {
        std::vector<std::pair<int, std::vector<uint8_t>>> found;

        for (const auto& r : compact.simulated->getJournal())
            if (r.requestType == 0x41 && r.request == 1 && (r.value & 0xFF) == 1 && (r.value >> 8) >= 25)
                found.emplace_back (r.value >> 8, r.data);

        return found;
    };

    write (channel (2), IDs::crossover, 80);
    write (channel (2), IDs::crossoverEnabled, 1);
    auto writes = crossoverWrites();
    // Setting the frequency and then enabling the crossover each produce eight writes.
    ASSERT_EQ (writes.size(), 16u);
    // For each section s from 1 to 4, the block at parameter 24+s is followed by its coefficients
    // at parameter 48+s.
    const int order[] = {25, 49, 26, 50, 27, 51, 28, 52};

    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (writes[8 + i].first, order[i]);

    // When enabled, sections 1 and 2 are type 3 with Q words 139 and 334, and section 3 is type 1.
    // Its coefficients, writes[13], match a second-order low-pass at 80 Hz.
    EXPECT_EQ (writes[8].second, blockBytes (3, 80, 0, 139));
    EXPECT_EQ (writes[10].second, blockBytes (3, 80, 0, 334));
    EXPECT_EQ (writes[12].second, blockBytes (1, 80, 0, 139));
    expectNear (wordsOf (writes[13].second), biquadWords (FilterIds::lowPass2ndOrder, 80.0f, 0.0f, 139.0f / 256.0f));

    write (channel (2), IDs::crossoverEnabled, 0);
    writes = crossoverWrites();
    // When disabled, section 1 becomes type 11 and section 3 becomes type 14, and section 3's
    // coefficients are five zero words.
    EXPECT_EQ (writes[16].second, blockBytes (11, 80, 0, 139));
    EXPECT_EQ (writes[20].second, blockBytes (14, 80, 0, 139));
    EXPECT_EQ (wordsOf (writes[21].second), std::vector<int32_t> (5, 0));

    // Read back from section 3: Mute means off; only a whole block counts.
    compact.simulated->changeOnDevice (2, 0, 27, blockBytes (1, 150, 0, 139));
    compact.drain();
    EXPECT_EQ ((int) param (channel (1), IDs::crossover)[IDs::value], 150);
    EXPECT_EQ ((int) param (channel (1), IDs::crossoverEnabled)[IDs::value], 1);
    // A three-byte answer is not a whole block, so the crossover keeps 150.
    compact.simulated->changeOnDevice (2, 0, 27, {14, 1, 200});
    compact.drain();
    EXPECT_EQ ((int) param (channel (1), IDs::crossover)[IDs::value], 150);
}

TEST_F (VexaMiniRoomCorrectionTest, VisibleBandsWalkUpwards)
{
    build();
    // With three bands visible, bands 0 to 2 read type 11 and bands 3 to 5 read type 8.
    write (channel (1), IDs::addFilterBand, 3);

    for (int b = 0; b < 6; ++b)
        EXPECT_EQ ((int) param (band (1, b), IDs::filterType)[IDs::value], b < 3 ? 11 : 8) << b;

    write (band (1, 0), IDs::quality, 4.0);
    write (channel (1), IDs::addFilterBand, 5);
    // Raising the count to five brings band 0 back as parametric at 1000 Hz, keeping the Q set
    // while it was hidden. Band 2 stays type 11.
    EXPECT_EQ ((int) param (band (1, 0), IDs::filterType)[IDs::value], 8);
    EXPECT_EQ ((int) param (band (1, 0), IDs::freq)[IDs::value], 1000);
    EXPECT_FLOAT_EQ ((float) (double) param (band (1, 0), IDs::quality)[IDs::value], 4.0f);
    EXPECT_EQ ((int) param (band (1, 2), IDs::filterType)[IDs::value], 11);

    write (channel (1), IDs::addFilterBand, 9);
    // A request for 9 bands is held at 6, the maximum the room-correction node reports.
    EXPECT_EQ ((int) param (channel (1), IDs::addFilterBand)[IDs::value], 6);
}

TEST_F (VexaMiniRoomCorrectionTest, DeviceReportsAndSwitches)
{
    build();

    write (channel (1), IDs::bypass, 1);
    write (channel (1), IDs::eqBypass, 1);
    write (roomCorrection(), IDs::bypass, 1);
    write (roomCorrection(), IDs::crossoverAtten, -3.5);
    write (channel (2), IDs::coefficientMode, 1);
    EXPECT_EQ (compact.writes (2, 0, 54).back(), (std::vector<uint8_t>{7}));
    EXPECT_EQ (compact.writes (2, 0, 55).back(), (std::vector<uint8_t>{4}));
    EXPECT_EQ (compact.writes (5, 0, 6).back(), (std::vector<uint8_t>{7}));
    // -3.5 × 256 = -896, which is sent sign-extended as {0x80, 0xFC, 0xFF, 0xFF}.
    EXPECT_EQ (compact.writes (5, 0, 4).back(), (std::vector<uint8_t>{0x80, 0xFC, 0xFF, 0xFF}));
    // Coefficient mode for channel 2 goes to instance 1, parameter 53, as a four-byte word.
    EXPECT_EQ (compact.writes (2, 1, 53).back(), (std::vector<uint8_t>{1, 0, 0, 0}));

    compact.simulated->changeOnDevice (2, 2, 53, {1});
    compact.simulated->changeOnDevice (2, 0, 53, {1});
    compact.simulated->changeOnDevice (2, 1, 54, {7});
    // Read from its low 16 bits: 0xFE00 = -512, and -512 / 256 = -2 dB. The upper bytes 0x55 0x55
    // play no part.
    compact.simulated->changeOnDevice (5, 0, 4, {0x00, 0xFE, 0x55, 0x55});
    compact.simulated->changeOnDevice (0, 0, 4, {1, 0, 0, 0});
    compact.drain();
    EXPECT_EQ ((int) param (channel (3), IDs::eqControlsAvailable)[IDs::value], 0);
    EXPECT_EQ ((int) param (channel (1), IDs::coefficientMode)[IDs::value], 1);
    EXPECT_EQ ((int) param (channel (2), IDs::bypass)[IDs::value], 1);
    EXPECT_FLOAT_EQ ((float) (double) param (roomCorrection(), IDs::crossoverAtten)[IDs::value], -2.0f);
    EXPECT_TRUE (log.contains ("Profile Sync: 1"));
    EXPECT_TRUE (log.contains ("sync-Get coef mode output: 3"));

    // A failed read leaves the value.
    compact.simulated->changeOnDevice (2, 1, 54, {0});
    // The read of the new bypass state fails, so channel 2 keeps bypass 1 and the error list gains
    // one entry.
    compact.simulated->failTransfers (1, -9, 1);
    compact.drain();
    EXPECT_EQ ((int) param (channel (2), IDs::bypass)[IDs::value], 1);
    EXPECT_EQ (compact.errors.size(), 1);
}

TEST_F (VexaMiniRoomCorrectionTest, OldProfilesAreMigratedOnlyWithoutCoefficientMode)
{
    // Old shelves: block 22 a low shelf at +6 dB (1536) with Q word 182, 23 and 24 high shelves.
    compact.simulated->setParameter (2, 0, 22, blockBytes (5, 40, 1536, 182));
    compact.simulated->setParameter (2, 0, 23, blockBytes (7, 10000, -512, 256));
    compact.simulated->setParameter (2, 0, 24, blockBytes (7, 11000, 256, 384));
    compact.simulated->setParameter (2, 0, 21, blockBytes (11, 25, 0, 182));
    compact.simulated->setParameter (2, 1, 21, blockBytes (11, 25, 0, 182));
    compact.simulated->setParameter (2, 1, 53, {1, 0, 0, 0});
    build();

    // Old block 22 becomes bands 16 and 18: a low shelf at 40 Hz with half of 1536 / 256 = 6 dB,
    // so 3 dB, and the fixed Q of 0.71.
    for (int b : {16, 18})
    {
        EXPECT_EQ ((int) param (band (1, b), IDs::filterType)[IDs::value], 5) << b;
        EXPECT_EQ ((int) param (band (1, b), IDs::freq)[IDs::value], 40) << b;
        EXPECT_FLOAT_EQ ((float) (double) param (band (1, b), IDs::gain)[IDs::value], 3.0f) << b;
        EXPECT_FLOAT_EQ ((float) (double) param (band (1, b), IDs::quality)[IDs::value], 0.71f) << b;
    }

    // Old block 23 moves to band 17 (-512 / 256 = -2 dB), and its block is rewritten unchanged at
    // parameter 22. Old block 24 moves to band 19. Block 21 receives the low shelf with the gain
    // word halved from 1536 to 768.
    EXPECT_FLOAT_EQ ((float) (double) param (band (1, 17), IDs::gain)[IDs::value], -2.0f);
    EXPECT_EQ (compact.writes (2, 0, 22).back(), blockBytes (7, 10000, -512, 256));
    EXPECT_EQ ((int) param (band (1, 19), IDs::freq)[IDs::value], 11000);
    EXPECT_EQ (compact.writes (2, 0, 21).back(), blockBytes (5, 40, 768, 182));

    // Channel 2 is in coefficient mode: band 16 stays bypassed.
    EXPECT_EQ ((int) param (band (2, 16), IDs::filterType)[IDs::value], 11);
    EXPECT_TRUE (compact.writes (2, 1, 21).empty());
}
} // namespace
