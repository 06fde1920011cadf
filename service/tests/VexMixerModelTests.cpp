/*
 * Tests MixerModel against a simulated device. Mixer sends, solo, mute and stereo link are
 * controls on an extension unit, and the bus volume and mute of each mix are on a feature unit.
 * The tree is laid out from VexMixerConfig as Mixer, then Mix, Pair and Channel nodes. Building
 * the model reads every bound control, and client writes become one request per device channel.
 * Per-input switches and stereo links are kept the same in all three mixes. Device change reports
 * cause a read first, and only reports on bound controls change the tree.
 */
#include "FlagshipTestDevice.h"

#include "Device/USB/Vex/MixerModel.h"
#include "Device/USB/Vex/VexMixerConfig.h"
#include "model/IDs.h"
#include "uac/UacExtensionUnit.h"
#include "uac/UacFeatureUnit.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Unit IDs of the simulated extension and feature units.
constexpr uint8_t mixerUnit = 71;
constexpr uint8_t busUnit = 12;

class MixerModelTest : public FlagshipModelTest
{
protected:
    std::unique_ptr<MixerModel> build()
    {
        // The units are cast to the concrete unit types that the model's constructor takes.
        return std::make_unique<MixerModel> (dynamic_cast<UacLib::UacExtensionUnit*> (unit (mixerUnit)),
                                             dynamic_cast<UacLib::UacFeatureUnit*> (unit (busUnit)), state, service,
                                             VexMixerConfig(), synchroniser.get());
    }

    juce::ValueTree mix (int m) { return indexed (state.getChildWithName (IDs::Mixer), IDs::Mix, m); }
    juce::ValueTree pair (int m, int p) { return indexed (mix (m), IDs::Pair, p); }
    // Input k belongs to pair k / 2, so inputs 2 and 3 both live in pair 1.
    juce::ValueTree input (int m, int k) { return indexed (pair (m, k / 2), IDs::Channel, k); }

    /** The values of one input switch in the three mixes. */
    std::vector<int> mirrored (int k, const juce::String& name)
    {
        // Solo and mute are one control per input, so the same value is expected in mix 0, 1 and
        // 2.
        std::vector<int> all;

        for (int m = 0; m < 3; ++m)
            all.push_back ((int) param (input (m, k), name)[IDs::value]);

        return all;
    }
};

TEST (VexMixerConfig, TheFlagshipLayout)
{
    const VexMixerConfig config;
    ASSERT_EQ (config.getStereoOutputChannelInfo().size(), 3u);
    EXPECT_EQ (config.getStereoOutputChannelInfo()[2].name, "CUE B");

    const auto& pairs = config.getStereoInputChannelInfo();
    ASSERT_EQ (pairs.size(), 12u);
    EXPECT_EQ (pairs[0].name, "Mic 1/Mic 2");
    EXPECT_EQ (pairs[0].groupIndex, 1);
    EXPECT_EQ (pairs[5].name, "OPT 9/10");
    EXPECT_EQ (pairs[8].rightName, "OPT 16");
    EXPECT_EQ (pairs[8].groupIndex, 2);
    EXPECT_EQ (pairs[9].leftName, "DAW 1");
    EXPECT_EQ (pairs[11].name, "DAW 5/6");
    EXPECT_EQ (pairs[11].groupIndex, 0);
}

TEST_F (MixerModelTest, PublishesThreeMixesAndReadsTwoHundredTwentyControls)
{
    // The bus value is a two-byte payload. Expected reads: -2560 / 256 = -10 dB for input 2 in mix
    // 1, and -1280 / 256 = -5 dB for mix 1's bus volume.
    simulated->setCurInt (mixerUnit, 6, 7, -2560);
    simulated->setCurInt (mixerUnit, 8, 5, 1);
    simulated->setCur (busUnit, 2, 3, le (-1280, 2));
    const auto model = build();

    EXPECT_EQ (gets (mixerUnit).size(), 216u);
    EXPECT_EQ (gets (busUnit).size(), 4u);
    // The total equals the 216 mixer reads plus the 4 bus reads, so construction makes no other
    // class requests.
    EXPECT_EQ (classRequests(), 220u);

    const auto mixer = state.getChildWithName (IDs::Mixer);
    ASSERT_EQ (mixer.getNumChildren(), 3);
    EXPECT_EQ (mix (0)[IDs::name].toString(), "MASTER MIX");
    // The master mix has no bus volume or mute of its own.
    EXPECT_FALSE (param (mix (0), "Vol").isValid());
    EXPECT_FALSE (param (mix (0), "Mute").isValid());
    EXPECT_EQ (mix (1).getNumChildren(), 14);
    EXPECT_EQ (pair (2, 1)[IDs::name].toString(), "OPT 1/2");
    EXPECT_EQ ((int) pair (2, 1)[IDs::groupIndex], 2);
    EXPECT_EQ (input (2, 17)[IDs::name].toString(), "OPT 16");
    EXPECT_EQ (input (2, 18)[IDs::name].toString(), "DAW 1");

    // Send index 7 is channel 2 ("OPT 1") in mix 1; solo is one control per input.
    EXPECT_DOUBLE_EQ ((double) param (input (1, 2), "Vol")[IDs::value], -10.0);
    EXPECT_EQ (mirrored (5, "Solo"), std::vector<int> ({1, 1, 1}));
    EXPECT_DOUBLE_EQ ((double) param (mix (1), "Vol")[IDs::value], -5.0);
}

TEST_F (MixerModelTest, ClientWritesAreEncodedAndMirroredIntoEveryMix)
{
    const auto model = build();

    struct Case
    {
        juce::ValueTree node;
        juce::var value;
        // Each expected request is listed as five numbers in this order, and the order of requests
        // is checked too.
        std::vector<std::vector<int>> sent; // unit, selector, channel, value, width
    };

    // Mix m's bus volume and mute go to feature-unit channels 2m + 1 and 2m + 2 (mix 1 to 3 and 4,
    // mix 2 to 5 and 6). A client's 3 for a mute becomes 1.
    const Case cases[] = {{param (mix (2), "Vol"), -10.0, {{busUnit, 2, 5, -2560, 4}, {busUnit, 2, 6, -2560, 4}}},
                          {param (mix (1), "Mute"), 3, {{busUnit, 1, 3, 1, 4}, {busUnit, 1, 4, 1, 4}}},
                          {param (input (1, 2), "Vol"), -0.3, {{mixerUnit, 6, 7, -77, 4}}},
                          {param (input (1, 2), "Pan"), 0.3, {{mixerUnit, 7, 7, 76, 2}}},
                          {param (input (1, 2), "Pan"), -0.3, {{mixerUnit, 7, 7, -76, 2}}},
                          {param (input (2, 1), "Solo"), 1, {{mixerUnit, 8, 1, 1, 4}}},
                          {param (input (0, 4), "Mute"), 3, {{mixerUnit, 9, 4, 1, 4}}},
                          {param (pair (1, 1), "StereoLink"), 1, {{mixerUnit, 10, 2, 1, 4}}}};

    for (const auto& c : cases)
    {
        simulated->clearJournal();
        clientWrites (c.node, c.value);
        SimulatedUacRequestMatch match;
        match.isGet = false;
        const auto requests = simulated->getJournal (match);
        ASSERT_EQ (requests.size(), c.sent.size()) << c.node[IDs::name].toString();

        for (size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ (std::vector<int> ({requests[i].unitId(), requests[i].controlSelector(), requests[i].channel(),
                                          valueOf (requests[i]), (int) requests[i].data.size()}),
                       c.sent[i])
                << c.node[IDs::name].toString();
    }

    EXPECT_EQ (mirrored (1, "Solo"), std::vector<int> ({1, 1, 1}));
    EXPECT_EQ (mirrored (4, "Mute"), std::vector<int> ({1, 1, 1})) << "the client's 3 becomes 1 everywhere";
    // The link written through mix 1 is also seen on the same pair in mix 2.
    EXPECT_EQ ((int) param (pair (2, 1), "StereoLink")[IDs::value], 1);
}

TEST_F (MixerModelTest, DeviceReportsAreReadFirstAndOnlyBoundOnesChangeTheTree)
{
    const auto model = build();
    simulated->clearJournal();

    // An odd channel has no link: one read, nothing changes. A right bus channel: no read.
    simulated->queueChangeReport (mixerUnit, 10, 3);
    simulated->queueChangeReport (busUnit, 2, 4);
    drainChanges();
    EXPECT_EQ (gets (mixerUnit).size(), 1u);
    EXPECT_TRUE (gets (busUnit).empty());

    simulated->simulateFrontPanelChange (mixerUnit, 8, 5, le (1));
    // The high bits of the payload are ignored, so the low 16 bits give -128 / 256 = -0.5 for the
    // pan of input 3 in mix 1.
    simulated->simulateFrontPanelChange (mixerUnit, 7, 10, le (0x12340000 | 0xFF80));
    drainChanges();
    EXPECT_EQ (mirrored (5, "Solo"), std::vector<int> ({1, 1, 1}));
    EXPECT_DOUBLE_EQ ((double) param (input (1, 3), "Pan")[IDs::value], -0.5);

    // A failed read changes nothing and writes nothing.
    simulated->failRequests (SimulatedUacRequestMatch::control (mixerUnit, 8), UacLib::ReturnStatus::error, 1);
    simulated->simulateFrontPanelChange (mixerUnit, 8, 5, le (0));
    drainChanges();
    EXPECT_EQ (mirrored (5, "Solo"), std::vector<int> ({1, 1, 1}));
    EXPECT_TRUE (sets (mixerUnit).empty() && sets (busUnit).empty());
}
} // namespace
