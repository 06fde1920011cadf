/*
 * Tests VexOutputControlModel against a simulated device. The model publishes a 19-channel output
 * table under Outputs. Output controls go to one unit and solo controls to an optional second
 * unit. Reads are decoded and constrained to each parameter's interval, and client writes are
 * encoded as single set requests. The headphone volume uses a code table, and without a solo unit
 * solo edits stay in the tree.
 */
#include "FlagshipTestDevice.h"

#include "Device/USB/Vex/VexOutputControlModel.h"
#include "model/IDs.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
constexpr uint8_t outputUnit = 15;
constexpr uint8_t soloUnit = 70;

class VexOutputControlModelTest : public FlagshipModelTest
{
protected:
    // Passing false leaves the model without a solo unit.
    std::unique_ptr<VexOutputControlModel> build (bool withSoloUnit = true)
    {
        return std::make_unique<VexOutputControlModel> (unit (outputUnit), withSoloUnit ? unit (soloUnit) : nullptr,
                                                        state, service, synchroniser.get());
    }

    juce::ValueTree channel (int index) { return indexed (state.getChildWithName (IDs::Outputs), IDs::Channel, index); }

    /** The one request a client's write sent, as (unit, selector, channel, value). */
    std::vector<int> written (int index, const juce::String& name, const juce::var& value)
    {
        // The journal is cleared first, so the result reflects only this write.
        simulated->clearJournal();
        clientWrites (param (channel (index), name), value);
        SimulatedUacRequestMatch match;
        match.isGet = false;
        const auto requests = simulated->getJournal (match);

        // An empty result stands for anything other than exactly one set request, including no
        // request at all.
        if (requests.size() != 1)
            return {};

        return {requests[0].unitId(), requests[0].controlSelector(), requests[0].channel(), valueOf (requests[0])};
    }
};
} // namespace

TEST_F (VexOutputControlModelTest, PublishesTheOutputTable)
{
    const auto model = build();
    const auto outputs = state.getChildWithName (IDs::Outputs);
    ASSERT_EQ (outputs.getNumChildren(), 19);

    const auto master = channel (0);
    EXPECT_EQ (master[IDs::name].toString(), "MASTER");
    EXPECT_EQ ((int) master[IDs::groupIndex], 6);
    EXPECT_FALSE (master.hasProperty (IDs::outputType));

    for (int index : {1, 2})
    {
        // Channels 1 and 2 belong to two groups, so their groupIndex is an array and not a number.
        EXPECT_TRUE (channel (index)[IDs::groupIndex].isArray());
        EXPECT_EQ (channel (index)[IDs::groupIndex], juce::var (juce::Array<juce::var>{2, 4}));
    }

    // Columns: channel index, name, group, output ID and output type. Both headphone rows have
    // output ID -1 and type 1.
    const std::tuple<int, const char*, int, int, int> rows[] = {
        {3, "C", 2, 3, 0},     {4, "SUB", 3, 4, 0},   {5, "LS", 1, 5, 0},    {10, "RW", 1, 10, 0},
        {11, "LTF", 0, 11, 0}, {16, "RTR", 0, 16, 0}, {17, "HP1", 5, -1, 1}, {18, "HP2", 5, -1, 1}};

    for (const auto& [index, name, group, outputId, type] : rows)
    {
        const auto node = channel (index);
        EXPECT_EQ (node[IDs::name].toString(), name);
        EXPECT_FALSE (node[IDs::groupIndex].isArray()) << name;
        EXPECT_EQ ((int) node[IDs::groupIndex], group) << name;
        EXPECT_EQ ((int) node[IDs::outputId], outputId) << name;
        EXPECT_EQ ((int) node[IDs::outputType], type) << name;
    }

    const auto paramNames = [] (const juce::ValueTree& node)
    {
        juce::StringArray names;

        for (const auto& child : node)
            names.add (child[IDs::name].toString());

        return names;
    };

    EXPECT_EQ (paramNames (master), juce::StringArray ({"Vol", "Mute", "SoloAct", "Dim", "DimAtten", "Dly"}));
    EXPECT_EQ (paramNames (channel (7)), juce::StringArray ({"Trim", "Mute", "Solo", "Dly", "DlyOn"}));
    EXPECT_EQ (paramNames (channel (18)), juce::StringArray ({"Vol", "Mute"}));
}

TEST_F (VexOutputControlModelTest, ClientWritesBecomeTheDevicesEncodings)
{
    const auto model = build();

    using Request = std::vector<int>;
    // Values are sent in 1/256 units: -20 × 256 = -5120, -12 × 256 = -3072, 37.25 × 256 = 9536,
    // and -0.1 rounds to -26.
    EXPECT_EQ (written (0, "Vol", -20.0), Request ({outputUnit, 2, 0, -5120}));
    EXPECT_EQ (written (3, "Trim", -0.1), Request ({outputUnit, 2, 3, -26}));
    EXPECT_EQ (written (0, "DimAtten", -12.0), Request ({outputUnit, 11, 0, -3072}));
    EXPECT_EQ (written (5, "Dly", 37.25), Request ({outputUnit, 8, 5, 9536}));
    // Delay enable is sent inverted on selector 40, so switching it off sends a 1.
    EXPECT_EQ (written (1, "DlyOn", 0), Request ({outputUnit, 40, 1, 1})) << "sent as the bypass flag";
    EXPECT_EQ (written (3, "Solo", 1), Request ({soloUnit, 6, 3, 1}));
    // Setting the solo indicator is not sent, and only clearing it goes to the solo unit.
    EXPECT_EQ (written (0, "SoloAct", 1), Request()) << "only clearing goes to the device";
    EXPECT_EQ (written (0, "SoloAct", 0), Request ({soloUnit, 6, 0, 0}));

    // Headphone volume through the code table; a client's -37.6 is snapped to -38 by the value
    // model first, while the encoder itself truncates toward zero.
    const std::pair<double, int> headphone[] = {{-50.0, 205}, {-100.0, 0}, {0.0, 255}, {-37.6, 217}};

    for (const auto& [db, code] : headphone)
        EXPECT_EQ (written (18, "Vol", db), Request ({outputUnit, 2, 18, code})) << db;

    EXPECT_TRUE (log.hasLine ("output (5) dly: 37.250000")) << log.all();
    EXPECT_TRUE (log.hasLine ("output (1) dly bypass: 1.000000\n"));

    // The table index never leaves 0 to 100, whatever reaches the encoder.
    EXPECT_EQ (VexOutputControlModel::headphoneVolumeCode (-37.6f), 218);
    EXPECT_EQ (VexOutputControlModel::headphoneVolumeCode (5.0f), 255);
    EXPECT_EQ (VexOutputControlModel::headphoneVolumeCode (-150.0f), 0);
    EXPECT_EQ (VexOutputControlModel::headphoneVolumeCode (std::nanf ("")), 0);
}

TEST_F (VexOutputControlModelTest, DeviceValuesAreDecodedAndConstrainedWithoutWritingBack)
{
    // Only the low 16 bits count, giving -5248 / 256 = -20.5 dB, which is then constrained to -20
    // on the 1 dB interval.
    simulated->setCurInt (outputUnit, 2, 0, 0x7FFF0000 | (uint16_t) -5248);
    simulated->setCurInt (outputUnit, 8, 0, 9536);
    // The same raw delay reads as 37 on the master and as 37.25 on channel 4, because each
    // channel's delay parameter has its own interval.
    simulated->setCurInt (outputUnit, 8, 4, 9536);
    simulated->setCurInt (outputUnit, 2, 17, 218);
    // A one-byte 0 and a four-byte 1 both decode: the bypass flag is inverted into the delay
    // enable.
    simulated->setCur (outputUnit, 40, 2, {0});
    simulated->setCur (outputUnit, 40, 3, {1, 0, 0, 0});
    // A solo count of 3 on the solo unit reads as an active solo indicator, and the count is
    // logged.
    simulated->setCurInt (soloUnit, 6, 0, 3);
    const auto model = build();

    EXPECT_DOUBLE_EQ ((double) param (channel (0), "Vol")[IDs::value], -20.0) << "snapped to the 1 dB interval";
    EXPECT_DOUBLE_EQ ((double) param (channel (0), "Dly")[IDs::value], 37.0);
    EXPECT_DOUBLE_EQ ((double) param (channel (4), "Dly")[IDs::value], 37.25);
    EXPECT_DOUBLE_EQ ((double) param (channel (17), "Vol")[IDs::value], -37.0);
    EXPECT_EQ ((int) param (channel (2), "DlyOn")[IDs::value], 1);
    EXPECT_EQ ((int) param (channel (3), "DlyOn")[IDs::value], 0);
    EXPECT_EQ ((int) param (channel (0), "SoloAct")[IDs::value], 1);
    EXPECT_TRUE (log.hasLine ("SoloCount: 3"));

    // A code with no entry leaves the headphone volume; a failed read leaves the trim.
    simulated->clearJournal();
    simulated->simulateFrontPanelChange (outputUnit, 2, 17, le (5));
    // Code 5 has no table entry, so the headphone volume stays at -37, while 512 / 256 gives a
    // trim of 2 dB.
    simulated->simulateFrontPanelChange (outputUnit, 2, 6, le (512));
    drainChanges();
    EXPECT_DOUBLE_EQ ((double) param (channel (17), "Vol")[IDs::value], -37.0);
    EXPECT_DOUBLE_EQ ((double) param (channel (6), "Trim")[IDs::value], 2.0);

    // Only the next read on selector 2 fails, so the trim keeps its 2 dB.
    simulated->failRequests (SimulatedUacRequestMatch::control (outputUnit, 2), UacLib::ReturnStatus::error, 1);
    simulated->simulateFrontPanelChange (outputUnit, 2, 6, le (0));
    drainChanges();
    EXPECT_DOUBLE_EQ ((double) param (channel (6), "Trim")[IDs::value], 2.0);
    // None of the reads in this test wrote anything back to either unit.
    EXPECT_TRUE (sets (outputUnit).empty() && sets (soloUnit).empty());
}

TEST_F (VexOutputControlModelTest, WithoutTheSoloUnitSoloEditsReachNoDevice)
{
    const auto model = build (false);
    simulated->clearJournal();
    clientWrites (param (channel (3), "Solo"), 1);
    clientWrites (param (channel (0), "SoloAct"), 0);
    // The client's solo value is kept in the tree even though no request is made.
    EXPECT_EQ ((int) param (channel (3), "Solo")[IDs::value], 1);
    EXPECT_EQ (classRequests(), 0u);
}
