/*
 * Tests the Vex input models against a simulated device. Building a model reads the device's
 * current values into the state tree, client writes become single set requests in the device's
 * encoding, and front-panel reports are read back into the tree. Each test clears the request
 * journal before the step it checks, so requests made during construction are not counted. The DSP
 * model is also built without a unit, in which case it publishes defaults and never talks to the
 * device.
 */
#include "FlagshipTestDevice.h"

#include "Device/USB/Vex/VexDspInputControlModel.h"
#include "Device/USB/Vex/VexInputControlModel.h"
#include "model/IDs.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Unit IDs of the simulated device that the two models are bound to.
constexpr uint8_t inputUnit = 58;
constexpr uint8_t dspInputUnit = 14;

class VexInputControlModelTest : public FlagshipModelTest
{
protected:
    // Construction alone issues the reads the first test counts, so any values to be read must be
    // seeded before this is called.
    std::unique_ptr<VexInputControlModel> build()
    {
        return std::make_unique<VexInputControlModel> (unit (inputUnit), state, service, synchroniser.get());
    }

    // Channel nodes live under the Inputs child and are looked up by their index property, not by
    // their position.
    juce::ValueTree channel (int index) { return indexed (state.getChildWithName (IDs::Inputs), IDs::Channel, index); }
};

TEST_F (VexInputControlModelTest, PublishesEighteenChannelsAndReadsTheFortyTwoBoundControls)
{
    // Seeded before building: a gain of 7680 on channel 1 should read as 30 dB (7680 / 256),
    // phantom power on channel 0, and a positive and a negative boost on channels 4 and 5.
    simulated->setCurInt (inputUnit, 7, 1, 7680);
    simulated->setCurInt (inputUnit, 13, 4, 2560);
    simulated->setCurInt (inputUnit, 13, 5, -256);
    simulated->setCurInt (inputUnit, 6, 0, 1);

    const auto model = build();
    EXPECT_EQ (gets (inputUnit).size(), 42u) << "90 handler runs, 42 of them with a parameter";

    const auto inputs = state.getChildWithName (IDs::Inputs);
    ASSERT_EQ (inputs.getNumChildren(), 18);

    const auto names = [] (const juce::ValueTree& node)
    {
        juce::StringArray all;

        for (const auto& child : node)
            all.add (child[IDs::name].toString());

        return all;
    };

    // Channel 0 carries all five parameters and channel 17 only polarity and boost, so the number
    // of reads depends on which parameters each channel has.
    EXPECT_EQ (names (channel (0)), juce::StringArray ({"G", "48V", "instr", "plrty", "boost"}));
    EXPECT_EQ (names (channel (17)), juce::StringArray ({"plrty", "boost"}));
    EXPECT_FLOAT_EQ ((float) param (channel (1), "G")[IDs::value], 30.0f);
    EXPECT_EQ ((int) param (channel (0), "48V")[IDs::value], 1);
    EXPECT_EQ ((int) param (channel (4), "boost")[IDs::value], 1);
    EXPECT_EQ ((int) param (channel (5), "boost")[IDs::value], 0) << "a negative boost reads as off";
    EXPECT_EQ (sets (inputUnit).size(), 0u) << "reading writes nothing back";
}

TEST_F (VexInputControlModelTest, ClientWritesBecomeTheDevicesEncodings)
{
    const auto model = build();
    // Drops the construction reads so that each case sees only its own request.
    simulated->clearJournal();

    // One client write and the single request expected from it: control selector, payload width in
    // bytes and the decoded value sent.
    struct Case
    {
        int channel;
        const char* name;
        juce::var value;
        uint8_t selector;
        size_t width;
        int sent;
    };

    // A client's 2 for phantom power is constrained to 1 before it reaches the device.
    const Case cases[] = {{0, "G", 60.0, 7, 4, 15360}, {1, "G", 30.0, 7, 4, 7680}, {1, "48V", 2, 6, 4, 1},
                          {0, "instr", 1, 10, 4, 1},   {17, "plrty", 1, 12, 4, 1}, {3, "boost", 1, 13, 2, 2560},
                          {3, "boost", 0, 13, 2, 0}};

    for (const auto& c : cases)
    {
        // Cleared again for each case, because the sets check expects exactly one request.
        simulated->clearJournal();
        clientWrites (param (channel (c.channel), c.name), c.value);
        const auto written = sets (inputUnit);
        ASSERT_EQ (written.size(), 1u) << c.name;
        EXPECT_EQ (written[0].controlSelector(), c.selector) << c.name;
        EXPECT_EQ (written[0].channel(), c.channel) << c.name;
        EXPECT_EQ (written[0].data.size(), c.width) << c.name;
        EXPECT_EQ (valueOf (written[0]), c.sent) << c.name;
    }
}

TEST_F (VexInputControlModelTest, FrontPanelChangesReachTheTreeAndFailedReadsChangeNothing)
{
    const auto model = build();
    simulated->clearJournal();

    // A front-panel change makes the model read the control again, and the 7680 it reads shows up
    // as 30 dB only after the queued changes are drained.
    simulated->simulateFrontPanelChange (inputUnit, 7, 0, le (7680));
    drainChanges();
    EXPECT_FLOAT_EQ ((float) param (channel (0), "G")[IDs::value], 30.0f);

    // No gain on channel 5: ignored without a request.
    simulated->queueChangeReport (inputUnit, 7, 5);
    drainChanges();
    // The one read left in the journal comes from the front-panel change to channel 0, which shows
    // that the report for channel 5 made no request.
    EXPECT_EQ (gets (inputUnit).size(), 1u);

    // The next single request on selector 7 fails, so the read triggered by the following change
    // gets an error instead of the 0.
    simulated->failRequests (SimulatedUacRequestMatch::control (inputUnit, 7), UacLib::ReturnStatus::error, 1);
    simulated->simulateFrontPanelChange (inputUnit, 7, 0, le (0));
    drainChanges();
    EXPECT_FLOAT_EQ ((float) param (channel (0), "G")[IDs::value], 30.0f) << "a failed read is not a 0";
    // The failure is logged with the model's source file name, and nothing is written back to the
    // device.
    EXPECT_TRUE (log.contains ("VexInputControlModel.cpp:")) << log.all();
    EXPECT_EQ (sets (inputUnit).size(), 0u);
}

using VexDspInputControlModelTest = FlagshipModelTest;

TEST_F (VexDspInputControlModelTest, EncodesTheMasterInputAndBuildsItWithoutAUnit)
{
    // The DSP model publishes its MasterInput node under whatever tree it is handed, here a
    // stand-alone RoomCorrection tree.
    juce::ValueTree roomCorrection (IDs::RoomCorrection);
    // The upper two bytes of this four-byte payload are ignored on read, and the expected volume
    // comes only from the lower two.
    simulated->setCur (dspInputUnit, 2, 0, {0x00, 0xFF, 0x12, 0x34});
    VexDspInputControlModel model (unit (dspInputUnit), roomCorrection, service, synchroniser.get());

    const auto master = roomCorrection.getChildWithName (IDs::MasterInput);
    ASSERT_EQ (master.getNumChildren(), 3);
    EXPECT_FLOAT_EQ ((float) param (master, "Vol")[IDs::value], -1.0f) << "only the low 16 bits count";
    EXPECT_EQ (gets (dspInputUnit).size(), 3u);

    // Client values are constrained to the 0.1 dB interval first, then rounded to 1/256 dB.
    const std::pair<juce::var, int> volumes[] = {{-127.0, -32512}, {-0.1, -26}, {-20.3, -5197}};

    for (const auto& [db, raw] : volumes)
    {
        simulated->clearJournal();
        clientWrites (param (master, "Vol"), db);
        const auto written = sets (dspInputUnit, 2);
        ASSERT_EQ (written.size(), 1u);
        EXPECT_EQ (valueOf (written[0]), raw) << (double) db;
    }

    simulated->clearJournal();
    // A client's 5 for mono is constrained to 1 before it is sent on selector 9.
    clientWrites (param (master, "mono"), 5);
    ASSERT_EQ (sets (dspInputUnit, 9).size(), 1u);
    EXPECT_EQ (sets (dspInputUnit, 9)[0].data, le (1));

    juce::ValueTree unbound (IDs::RoomCorrection);
    simulated->clearJournal();
    // Built with a null unit, the model still publishes its parameters with zero values, and
    // client writes make no class requests.
    VexDspInputControlModel without (nullptr, unbound, service, synchroniser.get());
    const auto node = unbound.getChildWithName (IDs::MasterInput);
    EXPECT_EQ ((double) param (node, "Vol")[IDs::value], 0.0);
    EXPECT_EQ ((int) param (node, "mono")[IDs::value], 0);
    clientWrites (param (node, "plrty"), 1);
    EXPECT_EQ (classRequests(), 0u);
}
} // namespace
