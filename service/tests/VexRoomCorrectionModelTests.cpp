/*
 * Tests VexRoomCorrectionModel on the simulated flagship, where a SimulatedUnitMemory answers
 * memory requests to the room-correction unit. Each band's 8-byte FilterMemBlock sits at channel
 * << 8 | band, and its 20-byte coefficient set at 0x8000 | channel << 8 | slot << 5 | band, with
 * one slot per sample rate. The fixture fills that memory, builds a synchroniser and the model,
 * then either writes tree parameters as a client does and inspects the journal of memory and CUR
 * requests, or queues device reports and drains them to see what the model reads back. A first
 * test covers FilterMemBlock's encoding and the saturation of coefficient words.
 */
#include "TestInterfaces.h"
#include "testing/CoefficientWords.h"

#include "Device/USB/Common/FilterCoefficientForms.h"
#include "Device/USB/Common/FilterMemBlock.h"
#include "Device/USB/Common/RoomCorrectionVocabulary.h"
#include "Device/USB/Vex/VexRoomCorrectionModel.h"
#include "eq/CoefficientUtilities.h"
#include "model/IDs.h"
#include "polling/UacStateSynchroniser.h"
#include "testing/LogCapture.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "testing/uac/SimulatedUnitMemory.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// rcUnit receives the memory and bypass requests; outputUnitId 15 receives the crossover
// attenuation on selector 12. curRequest and memRequest are the request codes that journal matches
// select.
constexpr uint8_t rcUnit = SimulatedUacProfiles::flagshipRoomCorrectionUnit;
constexpr uint8_t outputUnitId = 15;
constexpr uint8_t curRequest = 1;
constexpr uint8_t memRequest = 3;

/** The simulated flagship with its room-correction memory holding the default bands (and a
    bypassed crossover at 100 Hz) on every channel, a synchroniser on the system unit, and the
    model. */
class VexRoomCorrectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        simulated = SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::flagship());
        ASSERT_EQ (list.getDeviceAtIndex (0)->open(), UacLib::ReturnStatus::success);
        audio = std::make_unique<UacLib::UsbAudioDevice> (list.getDeviceAtIndex (0));
        // The extension unit with code 3 is the room-correction unit; the synchroniser below
        // watches the unit with code 0, the system unit.
        unit = audio->getExtensionUnitsWithCode (3).getFirst();
        output = audio->getAudioUnitWithId (outputUnitId);
        ASSERT_NE (unit, nullptr);
        ASSERT_NE (output, nullptr);

        simulated->setChangeRegister (SimulatedUacProfiles::flagshipSystemUnit, 13);
        synchroniser =
            std::make_unique<UacLib::UacStateSynchroniser> (audio->getExtensionUnitsWithCode (0).getFirst(), 13);

        // Blocks are 8 bytes below 0x8000 and coefficient sets are 20 bytes, five 32-bit words,
        // above it.
        memory.addRegion (0x0000, 0x7FFF, 8);
        memory.addRegion (0x8000, 0xFFFF, 20);

        // Channels 1 to 16 get the default states of bands 0 to 19, and band 20 gets the crossover
        // of type 11 at 100 Hz.
        for (int channel = 1; channel <= 16; ++channel)
        {
            for (int band = 0; band < 20; ++band)
            {
                const auto& row = RoomCorrectionVocabulary::defaultFilterStates[(size_t) band];
                FilterMemBlock block{(uint8_t) row.type, 0, (uint16_t) row.frequency, 0,
                                     FilterMemBlock::toField (row.quality)};
                const auto bytes = block.toBytes();
                memory.setBlock ((uint16_t) (channel << 8 | band), {bytes.begin(), bytes.end()});
            }

            const auto crossover = FilterMemBlock{11, 0, 100, 0, 139}.toBytes();
            memory.setBlock ((uint16_t) (channel << 8 | 20), {crossover.begin(), crossover.end()});
        }

        // Every request goes to the memory, which serves the block and coefficient reads and
        // writes the model makes.
        simulated->setCustomHandler ([this] (UacLib::UsbRequest& r) { return memory.handle (r); });
    }

    void build()
    {
        model = std::make_unique<VexRoomCorrectionModel> (unit, output, state, interface.getValueModelService(),
                                                          synchroniser.get());
    }

    // The 1000 updates bound the loop, so a report that never drains cannot hang the test.
    void drainReports()
    {
        for (int i = 0; i < 1000 && simulated->pendingChangeReports() > 0; ++i)
            synchroniser->update();
    }

    juce::ValueTree roomCorrection() const { return state.getChildWithName (IDs::RoomCorrection); }
    juce::ValueTree channel (int c) const { return roomCorrection().getChildWithProperty (IDs::index, c); }
    juce::ValueTree band (int c, int b) const { return channel (c).getChildWithProperty (IDs::index, b); }

    static juce::ValueTree param (juce::ValueTree parent, const juce::String& name)
    {
        return parent.getChildWithProperty (IDs::name, name);
    }

    // Sets the value directly, as a client would, so the model hears it through its tree listener.
    void write (juce::ValueTree parent, const juce::String& name, juce::var value)
    {
        param (parent, name).setProperty (IDs::value, value, nullptr);
    }

    // Memory sets only: false selects writes, and the empty fields match any offset.
    std::vector<SimulatedUacRequest> memWrites() { return simulated->getJournal ({rcUnit, memRequest, {}, {}, false}); }

    static std::vector<SimulatedUacRequest> at (const std::vector<SimulatedUacRequest>& requests, uint16_t address)
    {
        std::vector<SimulatedUacRequest> found;

        for (const auto& r : requests)
            if (r.memoryOffset() == address)
                found.push_back (r);

        return found;
    }

    LogCapture log;
    UacLib::UsbDevices list{nullptr};
    SimulatedUacDevice* simulated = nullptr;
    std::unique_ptr<UacLib::UsbAudioDevice> audio;
    UacLib::UacAudioUnitBase* unit = nullptr;
    UacLib::UacAudioUnitBase* output = nullptr;
    std::unique_ptr<UacLib::UacStateSynchroniser> synchroniser;
    SimulatedUnitMemory memory{rcUnit};
    BareInterface interface;
    juce::ValueTree state{IDs::State};
    std::unique_ptr<VexRoomCorrectionModel> model;
};
} // namespace

TEST (FilterMemBlock, FieldsTravelLittleEndianTimes256)
{
    // toField scales by 256 and rounds: -3.55 gives -908.8, rounded to -909; 2.0 gives 512.
    FilterMemBlock block{8, 0, 1000, FilterMemBlock::toField (-3.55f), FilterMemBlock::toField (2.0f)};
    EXPECT_EQ (block.gain, -909);
    EXPECT_EQ (block.q, 512);
    const auto bytes = block.toBytes();
    // Each field travels little-endian: 1000 = 0x03E8 as E8 03, -909 = 0xFC73 as 73 FC, 512 as 00
    // 02.
    EXPECT_EQ (std::vector<uint8_t> (bytes.begin(), bytes.end()),
               (std::vector<uint8_t>{8, 0, 0xE8, 0x03, 0x73, 0xFC, 0x00, 0x02}));
    const auto back = FilterMemBlock::fromBytes (bytes.data(), bytes.size());
    ASSERT_TRUE (back.has_value());
    EXPECT_FLOAT_EQ (FilterMemBlock::fromField (back->gain), -909.0f / 256.0f);
    // Fewer than 8 bytes cannot hold a block, so fromBytes returns nothing.
    EXPECT_FALSE (FilterMemBlock::fromBytes (bytes.data(), 7).has_value());

    // Coefficients of 2.0 or more saturate.
    const auto words =
        wordsOf (FilterCoefficientForms::toDeviceBytes (shared::Filter::BiquadCoefficients{2.0, -2.5, 1.0, 0, 0}));
    // 1.0 becomes 1073741824 (2^30); 2.0 and -2.5 fall outside the word's range and clip to its
    // largest and smallest values.
    EXPECT_EQ (words, (std::vector<int32_t>{2147483647, -2147483647 - 1, 1073741824, 0, 0}));
}

TEST_F (VexRoomCorrectionTest, BuildsTheTreeAndReadsEachChannelOnce)
{
    // Band 5 of channel 2 at 48 kHz holds b0 = 1 and the device's -a1 = 0.5.
    memory.setBlock (0x8000 | 2 << 8 | 1 << 5 | 5, {0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0});
    build();

    const auto rc = state.getChild (state.getNumChildren() - 1);
    ASSERT_EQ (rc.getType(), IDs::RoomCorrection);
    EXPECT_EQ ((int) rc[IDs::maxNumFilterBands], 16);
    EXPECT_EQ (rc.getChild (0)[IDs::name].toString(), IDs::crossoverAtten);
    EXPECT_EQ (rc.getChild (1)[IDs::name].toString(), IDs::bypass);
    // Two global parameters, the attenuation and the bypass, followed by sixteen channels.
    EXPECT_EQ (rc.getNumChildren(), 18);
    EXPECT_EQ (channel (5)[IDs::name].toString(), "LEFT SURROUND");
    EXPECT_EQ (channel (4)[IDs::smpteName].toString(), "LFE");

    const juce::StringArray channelParams{"coefMd", "X", "XOn", "byps", "eqByps", "add"};
    const juce::StringArray bandParams{"T", "F", "G", "Q", "coef44_1", "coef48", "coef88_2", "coef96"};

    for (int i = 0; i < channelParams.size(); ++i)
        EXPECT_EQ (channel (1).getChild (i)[IDs::name].toString(), channelParams[i]);

    for (int i = 0; i < bandParams.size(); ++i)
        EXPECT_EQ (band (1, 0).getChild (i)[IDs::name].toString(), bandParams[i]);

    EXPECT_EQ ((int) param (band (3, 17), IDs::freq)[IDs::defaultValue], 25);
    EXPECT_FLOAT_EQ ((float) (double) param (band (3, 17), IDs::quality)[IDs::value], 0.71f);

    // Value models in creation order after the interface's own: add, XAtten, T, F, X, G, Q, text.
    const auto vms = interface.getValueModelService().getDescriptions();
    // The model's value models are the last eight descriptions; "T" is a lookup with "Mute" at 14,
    // "X" reaches 500 and the coefficient text 186.
    const auto first = vms.getNumChildren() - 8;
    EXPECT_EQ ((int) vms.getChild (first).getChild (0)[IDs::max], 16);
    EXPECT_EQ (vms.getChild (first + 2)[IDs::type].toString(), IDs::lookup);
    EXPECT_EQ (vms.getChild (first + 2).getChild (14)[IDs::name].toString(), "Mute");
    EXPECT_EQ ((int) vms.getChild (first + 4).getChild (0)[IDs::max], 500);
    EXPECT_EQ ((int) vms.getChild (first + 7).getChild (0)[IDs::max], 186);

    // Per channel four 400-byte coefficient reads (selector 8 comes first) and one 168-byte block
    // read; nothing written.
    for (int c = 1; c <= 16; ++c)
    {
        std::vector<std::pair<uint16_t, uint16_t>> seen;

        for (const auto& r : simulated->getJournal ({rcUnit, memRequest, {}, {}, true}))
            if (((r.memoryOffset() >> 8) & 0x7F) == c)
                seen.emplace_back (r.memoryOffset(), r.wLength);

        const auto base = (uint16_t) (c << 8);
        EXPECT_EQ (seen, (std::vector<std::pair<uint16_t, uint16_t>>{{(uint16_t) (0x8000 | base), 400},
                                                                     {(uint16_t) (0x8000 | base | 32), 400},
                                                                     {(uint16_t) (0x8000 | base | 64), 400},
                                                                     {(uint16_t) (0x8000 | base | 96), 400},
                                                                     {base, 168}}))
            << c;
        // The default states leave 8 bands showing, so "add" reads 8.
        EXPECT_EQ ((int) param (channel (c), IDs::addFilterBand)[IDs::value], 8);
        EXPECT_EQ ((int) param (channel (c), IDs::crossover)[IDs::value], 100);
        EXPECT_EQ ((int) param (channel (c), IDs::crossoverEnabled)[IDs::value], 0);
    }

    EXPECT_TRUE (memWrites().empty());
    EXPECT_EQ (simulated->countRequests ({rcUnit, curRequest, {}, {}, false}), 0u);
    EXPECT_EQ (param (band (2, 5), IDs::coef48)[IDs::value].toString(), "[1.0, 0.0, 0.0, -0.5, 0.0]");
    EXPECT_EQ (param (band (2, 5), IDs::coef44_1)[IDs::value].toString(), "[0.0, 0.0, 0.0, 0.0, 0.0]");
}

TEST_F (VexRoomCorrectionTest, FirstOrderShelvesLockQAndBand18FeedsBand19)
{
    build();
    write (band (1, 18), IDs::filterType, 6);
    simulated->clearJournal();
    write (band (1, 18), IDs::gain, 6.0);

    const auto writes = memWrites();
    // Traced: type 6, frequency 0x3200 = 12800, gain 0x0600 = 6 * 256, Q 182 = 0.71 * 256 rounded.
    const auto block = at (writes, 1 << 8 | 18);
    ASSERT_EQ (block.size(), 1u);
    EXPECT_EQ (block[0].data, (std::vector<uint8_t>{6, 0, 0x00, 0x32, 0x00, 0x06, 182, 0}));
    // One block plus four slots for each of bands 18 and 19.
    EXPECT_EQ (writes.size(), 9u); // the block and eight uploads

    for (int slot = 0; slot < 4; ++slot)
    {
        shared::Filter::BiquadCoefficients expected{};
        // The coefficients use half the gain, 3 dB of 6, and bands 18 and 19 get the same words,
        // so the two together give the full shelf.
        shared::Filter::calculateBiquadFilter ((float) RoomCorrectionVocabulary::SAMPLE_RATES[(size_t) slot],
                                               shared::FilterIds::highShelf1stOrder, 12800.0f, 3.0f, 0.71f, expected);
        const auto words = toVector (shared::Filter::CoefficientUtilities::toXmosFixedPointIntFormat (expected));

        for (int b : {18, 19})
        {
            const auto upload = at (writes, (uint16_t) (0x8000 | 1 << 8 | slot << 5 | b));
            ASSERT_EQ (upload.size(), 1u) << slot << " " << b;
            EXPECT_EQ (wordsOf (upload[0].data), words) << slot << " " << b;
        }

        EXPECT_EQ (param (band (1, 19), RoomCorrectionVocabulary::coefficientParameterName (slot))[IDs::value],
                   param (band (1, 18), RoomCorrectionVocabulary::coefficientParameterName (slot))[IDs::value]);
    }

    EXPECT_FALSE ((bool) param (band (1, 18), IDs::quality)[IDs::editable]);

    // A first-order low shelf on band 17: Q locked, full gain, nothing copied.
    write (band (1, 17), IDs::gain, 4.0);
    simulated->clearJournal();
    write (band (1, 17), IDs::filterType, 5);
    write (band (1, 17), IDs::quality, 3.0);
    write (band (1, 17), IDs::filterType, 4);
    // A first-order low shelf locks Q to 0.71 and ignores the write of 3.0; the block's Q byte is
    // 182.
    EXPECT_FLOAT_EQ ((float) (double) param (band (1, 17), IDs::quality)[IDs::value], 0.71f);
    EXPECT_FALSE ((bool) param (band (1, 17), IDs::quality)[IDs::editable]);
    const auto last = at (memWrites(), 1 << 8 | 17).back();
    EXPECT_EQ (last.data[6], 182);
    shared::Filter::BiquadCoefficients lowShelf{};
    shared::Filter::calculateBiquadFilter (48000.0f, shared::FilterIds::lowShelf1stOrder, 25.0f, 4.0f, 0.71f, lowShelf);
    // Unlike band 18, band 17 gets the full 4 dB, and band 19 gets nothing.
    EXPECT_EQ (wordsOf (at (memWrites(), 0x8000 | 1 << 8 | 1 << 5 | 17).back().data),
               toVector (shared::Filter::CoefficientUtilities::toXmosFixedPointIntFormat (lowShelf)));
    EXPECT_TRUE (at (memWrites(), 0x8000 | 1 << 8 | 1 << 5 | 19).empty());

    // Back to parametric: Q editable again and kept.
    write (band (1, 17), IDs::filterType, 8);
    EXPECT_TRUE ((bool) param (band (1, 17), IDs::quality)[IDs::editable]);
    EXPECT_FLOAT_EQ ((float) (double) param (band (1, 17), IDs::quality)[IDs::value], 0.71f);
}

TEST_F (VexRoomCorrectionTest, CrossoverSectionsFollowXAndXOn)
{
    build();

    for (int c : {1, 4, 9})
    {
        simulated->clearJournal();
        write (channel (c), IDs::crossover, 120);
        write (channel (c), IDs::crossoverEnabled, 1);
        write (channel (c), IDs::crossoverEnabled, 0);

        const auto writes = memWrites();
        ASSERT_EQ (writes.size(), 6u) << c;
        // Channel 4, the LFE, switches on with type 1, the others with type 3; 11 means off.
        const uint8_t onType = c == 4 ? 1 : 3;
        const uint8_t types[] = {11, onType, 11};

        for (size_t i = 0; i < 3; ++i)
        {
            // Each change writes both crossover sections, 20 and 21, with the same type and
            // frequency 120, so three changes give six writes.
            EXPECT_EQ (writes[2 * i].memoryOffset(), c << 8 | 20);
            EXPECT_EQ (writes[2 * i + 1].memoryOffset(), c << 8 | 21);
            EXPECT_EQ (writes[2 * i].data, (std::vector<uint8_t>{types[i], 0, 120, 0, 0, 0, 139, 0})) << c;
            EXPECT_EQ (writes[2 * i + 1].data, (std::vector<uint8_t>{types[i], 0, 120, 0, 0, 0, 0x4E, 0x01})) << c;
        }
    }
}

TEST_F (VexRoomCorrectionTest, CoefficientModeUploadsOrRecomputes)
{
    build();
    simulated->clearJournal();
    write (channel (2), IDs::coefficientMode, 1);

    const auto modeWrites = simulated->getJournal ({rcUnit, curRequest, 6, 2, false});
    ASSERT_EQ (modeWrites.size(), 1u);
    // The mode goes out as a CUR write of selector 6 on the channel, a 32-bit little-endian 1.
    EXPECT_EQ (modeWrites[0].data, (std::vector<uint8_t>{1, 0, 0, 0}));
    auto writes = memWrites();
    ASSERT_EQ (writes.size(), 80u);
    // 20 bands times 4 slots make 80 uploads, ordered by band, then by slot within each band.
    EXPECT_EQ (writes[0].memoryOffset(), 0x8000 | 2 << 8 | 0 << 5 | 0);
    EXPECT_EQ (writes[1].memoryOffset(), 0x8000 | 2 << 8 | 1 << 5 | 0);
    EXPECT_EQ (writes[4].memoryOffset(), 0x8000 | 2 << 8 | 0 << 5 | 1);

    simulated->clearJournal();
    write (channel (2), IDs::coefficientMode, 0);
    writes = memWrites();
    int blocks = 0;

    for (const auto& w : writes)
        blocks += w.memoryOffset() < 0x8000 ? 1 : 0;

    EXPECT_EQ (blocks, 19);                       // bands 0 to 18
    // Traced: 19 blocks, 19 times 4 uploads, and 4 more for band 19, which band 18 feeds.
    EXPECT_EQ (writes.size(), 19u + 19u * 4 + 4); // band 18 (a first-order high shelf) also feeds band 19
}

TEST_F (VexRoomCorrectionTest, DeviceReportsAndIgnoredSelectors)
{
    build();
    simulated->clearJournal();

    // These selectors are ignored, and so is channel 17, which lies past the 16 channels; no
    // report may cause a request.
    for (uint8_t selector : {7, 30, 31, 32})
        simulated->queueChangeReport (rcUnit, selector, 3);

    simulated->queueChangeReport (rcUnit, 6, 0); // coefficient mode of channel 0: none
    simulated->queueChangeReport (rcUnit, 12, 17);
    drainReports();
    EXPECT_EQ (simulated->countRequests ({rcUnit, {}, {}, {}, {}}), 0u);

    // Bypass values read as the bypass writes send them: 15 for selector 34 and 4 for selector 33;
    // neither report is written back.
    simulated->simulateFrontPanelChange (rcUnit, 34, 0, {15, 0, 0, 0});
    simulated->simulateFrontPanelChange (rcUnit, 34, 3, {15, 0, 0, 0});
    simulated->simulateFrontPanelChange (rcUnit, 33, 3, {4, 0, 0, 0});
    drainReports();
    EXPECT_EQ ((int) param (roomCorrection(), IDs::bypass)[IDs::value], 1);
    EXPECT_EQ ((int) param (channel (3), IDs::bypass)[IDs::value], 1);
    EXPECT_EQ ((int) param (channel (3), IDs::eqBypass)[IDs::value], 1);
    EXPECT_TRUE (simulated->getJournal ({rcUnit, curRequest, {}, {}, false}).empty());

    // A changed block: the channel is read again; a failed read changes nothing.
    FilterMemBlock block{8, 0, 2000, FilterMemBlock::toField (-3.0f), 512};
    const auto bytes = block.toBytes();
    memory.setBlock (3 << 8 | 9, {bytes.begin(), bytes.end()});
    // The first read of channel 3's blocks fails, so band 9 keeps type 11; the next report reads
    // it whole.
    simulated->failRequests ({rcUnit, memRequest, 3, 0, true}, UacLib::ReturnStatus::error, 1);
    simulated->queueChangeReport (rcUnit, 18, 3);
    drainReports();
    EXPECT_EQ ((int) param (band (3, 9), IDs::filterType)[IDs::value], 11);
    simulated->queueChangeReport (rcUnit, 18, 3);
    drainReports();
    EXPECT_EQ ((int) param (band (3, 9), IDs::filterType)[IDs::value], 8);
    EXPECT_EQ ((int) param (band (3, 9), IDs::freq)[IDs::value], 2000);
    EXPECT_FLOAT_EQ ((float) (double) param (band (3, 9), IDs::gain)[IDs::value], -3.0f);
    // Band 9 now has a filter, so the count of showing bands grows from 8 to 9 without any write.
    EXPECT_EQ ((int) param (channel (3), IDs::addFilterBand)[IDs::value], 9);
    EXPECT_TRUE (memWrites().empty());
}

TEST_F (VexRoomCorrectionTest, VisibleBandsAndCoefficientTexts)
{
    build();
    simulated->clearJournal();
    write (channel (1), IDs::addFilterBand, 10);

    for (int b : {8, 9})
    {
        // Raising "add" from 8 to 10 turns bands 8 and 9 into parametric bands at 1000 Hz with 0
        // dB, while band 10 stays off.
        EXPECT_EQ ((int) param (band (1, b), IDs::filterType)[IDs::value], 8);
        EXPECT_EQ ((int) param (band (1, b), IDs::freq)[IDs::value], 1000);
        EXPECT_FLOAT_EQ ((float) (double) param (band (1, b), IDs::gain)[IDs::value], 0.0f);
    }

    EXPECT_EQ ((int) param (band (1, 10), IDs::filterType)[IDs::value], 11);
    EXPECT_EQ ((int) param (channel (1), IDs::addFilterBand)[IDs::value], 10);

    // Fewer: the lowest visible bands go first; more than there are: all, and "add" the real count.
    write (channel (1), IDs::addFilterBand, 8);
    // Lowering to 8 switches off the lowest showing bands first, so bands 0 and 1 go off.
    EXPECT_EQ ((int) param (band (1, 0), IDs::filterType)[IDs::value], 11);
    EXPECT_EQ ((int) param (band (1, 1), IDs::filterType)[IDs::value], 11);
    write (channel (1), IDs::addFilterBand, 16);
    EXPECT_EQ ((int) param (channel (1), IDs::addFilterBand)[IDs::value], 16);
    write (channel (1), IDs::addFilterBand, 0);
    EXPECT_EQ ((int) param (channel (1), IDs::addFilterBand)[IDs::value], 0);

    // Texts hold b0, b1, b2, a1, a2 as 2^30 words: missing values read 0, a sixth is dropped, and
    // a1 and a2 are negated, so -1.5 becomes 1610612736.
    const std::pair<juce::String, std::vector<int32_t>> texts[] = {
        {"[1, 0, 0, 0, 0]", {1073741824, 0, 0, 0, 0}},
        {"[1, 0, 0]", {1073741824, 0, 0, 0, 0}},
        {"[0.5, 0, 0, -1.5, 0.25]", {536870912, 0, 0, 1610612736, -268435456}},
        {"[1, 0, 0, 0, 0, 7]", {1073741824, 0, 0, 0, 0}},
    };

    for (const auto& [text, words] : texts)
    {
        simulated->clearJournal();
        write (band (2, 3), IDs::coef96, text);
        const auto upload = at (memWrites(), 0x8000 | 2 << 8 | 3 << 5 | 3);
        ASSERT_EQ (upload.size(), 1u) << text;
        EXPECT_EQ (wordsOf (upload[0].data), words) << text;
    }

    simulated->clearJournal();
    write (band (2, 3), IDs::coef96, "");
    write (band (2, 3), IDs::coef96, "{\"a\": 1}");
    write (band (2, 3), IDs::coef96, "not json");
    // Empty text, a JSON object and text that is not JSON upload nothing.
    EXPECT_TRUE (memWrites().empty());
}

TEST_F (VexRoomCorrectionTest, ReadBackTextsGoBackAsTheDevicesOwnWords)
{
    // An ordinary band as the device holds it at 96 kHz: b0, b1, b2, -a1, -a2.
    shared::Filter::BiquadCoefficients filter{};
    shared::Filter::calculateBiquadFilter (96000.0f, shared::FilterIds::parametric, 100.0f, 6.0f, 2.0f, filter);
    const auto device = toVector (shared::Filter::CoefficientUtilities::toXmosFixedPointIntFormat (filter));
    const uint16_t address = 0x8000 | 2 << 8 | 3 << 5 | 4;
    memory.setBlock (address, bytesOf (device));
    build();

    const auto readBack = param (band (2, 4), IDs::coef96)[IDs::value].toString();
    write (band (2, 4), IDs::coef96, "[1, 0, 0, 0, 0]");
    // The text read back must give back the device's exact words, so its precision loses nothing
    // in the round trip.
    write (band (2, 4), IDs::coef96, readBack);
    EXPECT_EQ (wordsOf (at (memWrites(), address).back().data), device) << readBack;
}

TEST_F (VexRoomCorrectionTest, ShortReadsSetNothing)
{
    build();

    // Channel 3's band 9 changes at the device, in its block and in its 44.1 kHz coefficients;
    // each read answers successfully but short once, then whole.
    const auto block = FilterMemBlock{8, 0, 2000, FilterMemBlock::toField (-3.0f), 512}.toBytes();
    memory.setBlock (3 << 8 | 9, {block.begin(), block.end()});
    memory.setBlock (0x8000 | 3 << 8 | 9, bytesOf ({1 << 29, 0, 0, 0, 0}));

    // Selector 18 reports a block change and 8 reports coefficients of slot 0 (44.1 kHz); replies
    // are cut to 160 of 168 bytes and 380 of 400.
    const struct
    {
        SimulatedUacRequestMatch read;
        uint8_t reportedSelector;
        unsigned int shortBytes;
        std::function<juce::String()> value;
    } reads[] = {
        {{rcUnit, memRequest, 3, 0, true},
         18,
         160,
         [this] { return param (band (3, 9), IDs::filterType)[IDs::value].toString(); }},
        {{rcUnit, memRequest, 0x83, 0, true},
         8,
         380,
         [this] { return param (band (3, 9), IDs::coef44_1)[IDs::value].toString(); }},
    };

    for (const auto& r : reads)
    {
        SCOPED_TRACE (r.shortBytes);
        const auto before = r.value();
        simulated->shortenReplies (r.read, r.shortBytes, 1);
        simulated->queueChangeReport (rcUnit, r.reportedSelector, 3);
        drainReports();
        EXPECT_EQ (r.value(), before);

        simulated->queueChangeReport (rcUnit, r.reportedSelector, 3);
        drainReports();
        EXPECT_NE (r.value(), before);
    }
}

TEST_F (VexRoomCorrectionTest, AttenuationAndFailedWritesAreLogged)
{
    build();
    simulated->clearJournal();
    write (roomCorrection(), IDs::crossoverAtten, -3.5);
    const auto sent = simulated->getJournal ({outputUnitId, curRequest, 12, 0, false});
    ASSERT_EQ (sent.size(), 1u);
    // -3.5 dB is -896 in steps of 1/256, sent as a 32-bit little-endian value.
    EXPECT_EQ (sent[0].data, (std::vector<uint8_t>{0x80, 0xFC, 0xFF, 0xFF}));

    simulated->simulateFrontPanelChange (outputUnitId, 12, 0, {0x00, 0xFE});
    drainReports();
    // The device's 0xFE00 is -512, so -2.0 dB.
    EXPECT_FLOAT_EQ ((float) (double) param (roomCorrection(), IDs::crossoverAtten)[IDs::value], -2.0f);

    simulated->failRequests ({outputUnitId, curRequest, 12, 0, false});
    simulated->failRequests ({rcUnit, memRequest, {}, {}, false});
    write (roomCorrection(), IDs::crossoverAtten, -1.0);
    write (band (1, 0), IDs::gain, 2.0);
    // A failed write still leaves the value in the tree, and each USB error line names the model's
    // source file.
    EXPECT_FLOAT_EQ ((float) (double) param (band (1, 0), IDs::gain)[IDs::value], 2.0f);
    EXPECT_GE (log.lines().size(), 2);

    for (const auto& line : log.lines())
        if (line.contains ("USB Error"))
        {
            EXPECT_TRUE (line.contains ("VexRoomCorrectionModel.cpp:")) << line;
        }
}

TEST_F (VexRoomCorrectionTest, BypassSwitchesBecomeCurWrites)
{
    build();

    const struct
    {
        juce::ValueTree parent;
        juce::String name;
        int value;
        uint8_t selector, channel, sent;
    } switches[] = {
        {roomCorrection(), IDs::bypass, 1, 34, 0, 15}, {roomCorrection(), IDs::bypass, 0, 34, 0, 0},
        {channel (2), IDs::bypass, 1, 34, 2, 15},      {channel (2), IDs::eqBypass, 1, 33, 2, 4},
        {channel (2), IDs::eqBypass, 0, 33, 2, 0},
    };

    for (const auto& s : switches)
    {
        simulated->clearJournal();
        write (s.parent, s.name, s.value);
        const auto sent = simulated->getJournal ({rcUnit, curRequest, s.selector, s.channel, false});
        ASSERT_EQ (sent.size(), 1u) << s.name << " " << s.value;
        EXPECT_EQ (sent[0].data, (std::vector<uint8_t>{s.sent, 0, 0, 0})) << s.name << " " << s.value;
    }
}

TEST_F (VexRoomCorrectionTest, WithoutUnitsNothingIsSent)
{
    model =
        std::make_unique<VexRoomCorrectionModel> (nullptr, nullptr, state, interface.getValueModelService(), nullptr);
    write (band (1, 0), IDs::gain, 2.0);
    write (channel (1), IDs::addFilterBand, 3);
    write (roomCorrection(), IDs::crossoverAtten, -2.0);
    EXPECT_TRUE (simulated->getJournal().empty());
    EXPECT_EQ ((int) param (channel (1), IDs::addFilterBand)[IDs::value], 3);
    // Filter states exist for channels up to 16 and bands up to 19; channel 17 or band 20 returns
    // nullptr.
    EXPECT_NE (model->getFilterState (16, 19), nullptr);
    EXPECT_EQ (model->getFilterState (17, 0), nullptr);
    EXPECT_EQ (model->getFilterState (1, 20), nullptr);
}
