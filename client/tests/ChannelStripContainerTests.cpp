// The mixer's strip container: slots per pair of the selected mix and their width, groups hidden
// and shown across mixes, the input controls, meter values per slot, the meter registration by
// the device above the mixer, and a mixer without mixes.

#include "controller/NetworkController.h"
#include "mixer/ChannelStripContainer.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;

/** The flagship's mixer with mix 0 cut down to six pairs in groups 1, 1, 2, 2, 0, 0; mixes 1
    and 2 keep their twelve. */
struct ContainerFixture : ::testing::Test
{
    ContainerFixture()
    {
        auto mix0 = TestDevice::findIndexed (mixer, IDs::Mix, 0);
        const int groups[] = {1, 1, 2, 2, 0, 0};

        for (int index = 11; index >= 6; --index)
            mix0.removeChild (TestDevice::findIndexed (mix0, IDs::Pair, index), nullptr);

        for (int index = 0; index < 6; ++index)
            TestDevice::findIndexed (mix0, IDs::Pair, index).setProperty (IDs::groupIndex, groups[index], nullptr);

        container.setSize (4000, 600);
    }

    // x positions of the visible slots in slot order; hidden slots are left out.
    std::vector<int> visibleXs() const
    {
        std::vector<int> xs;
        for (auto& slot : container.getSlots())
            if (slot->isVisible())
                xs.push_back (slot->getX());
        return xs;
    }

    // Declaration order matters: the container is built from the meter client, which is built from
    // the controller, so both exist before the container and are destroyed after it.
    ScopedTheme theme{VEX::ThemeId::dark};
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {1, corvane::network::NodeType::ControlClient, "mixer", false, 0}};
    shared::MeterClient meterClient{controller};
    TestDevice device;
    juce::ValueTree mixer = device.getSection (IDs::Mixer);
    juce::ValueTree inputs = device.getSection (IDs::Inputs);
    ChannelStripContainer container{meterClient};
};

TEST_F (ContainerFixture, GroupsHideAndCloseUpAndStayHiddenInAnotherMix)
{
    // setMixer alone makes no slots; they come with the first mixSelected, and a group starts out
    // visible.
    container.setMixer (mixer, inputs, device.getService());
    EXPECT_TRUE (container.getSlots().empty());
    EXPECT_TRUE (container.getVisisbilityStateForGroup (1));

    container.mixSelected (0);
    ASSERT_EQ (container.getSlots().size(), 6u);
    // Six slots of 338 pixels: 6 × 338 = 2028.
    EXPECT_EQ (container.getTotalWidth(), 2028);

    // Hiding group 1 drops its two slots, 4 × 338 = 1352, and resized closes the row up so the
    // other four sit at 0, 338, 676 and 1014.
    container.groupVisibilityChanged (1, false);
    container.resized();
    EXPECT_EQ (container.getTotalWidth(), 1352);
    EXPECT_EQ (visibleXs(), (std::vector<int>{0, 338, 676, 1014}));
    EXPECT_FALSE (container.getVisisbilityStateForGroup (1));
    EXPECT_TRUE (container.getVisisbilityStateForGroup (0));

    // Mix 1 has twelve pairs, one of them in group 1: the width is counted again for it.
    container.toggleInputControlsVisibility();
    container.mixSelected (1);
    ASSERT_EQ (container.getSlots().size(), 12u);
    // Group 1 stays hidden across the switch; with one of mix 1's twelve pairs in it, 11 slots
    // count towards the width.
    EXPECT_EQ (container.getTotalWidth(), 11 * 338);

    for (auto& slot : container.getSlots())
    {
        EXPECT_EQ (slot->isVisible(), slot->getGroupIndex() != 1);
        EXPECT_TRUE (slot->getInputControlsVisibility());
        EXPECT_FALSE (slot->isSliding());
    }

    // Back to the six pairs, and out of range changes nothing.
    container.mixSelected (0);
    EXPECT_EQ (container.getTotalWidth(), 1352);
    const auto* first = container.getSlots().front().get();
    // The device has mixes 0 to 2, so 3 and -1 are ignored and the slots are not rebuilt.
    container.mixSelected (3);
    container.mixSelected (-1);
    EXPECT_EQ (container.getSlots().front().get(), first);
}

TEST_F (ContainerFixture, InputControlsToggleEverySlot)
{
    container.setMixer (mixer, inputs, device.getService());
    container.mixSelected (0);
    container.toggleInputControlsVisibility();
    EXPECT_TRUE (container.getInputControlsFlag());

    for (auto& slot : container.getSlots())
        EXPECT_TRUE (slot->getInputControlsVisibility());

    // Waits until every strip's sequence has ended, since a strip drops requests that arrive while
    // one runs.
    ASSERT_TRUE (corvane::test::pumpUntil (
        [&]
        {
            for (auto& slot : container.getSlots())
                for (auto& strip : slot->getStrips())
                    if (strip->isAnimating())
                        return false;
            return true;
        }));
    container.toggleInputControlsVisibility();

    for (auto& slot : container.getSlots())
        EXPECT_FALSE (slot->getInputControlsVisibility());
}

TEST_F (ContainerFixture, MeterValuesGoTwoPerSlotHiddenSlotsIncluded)
{
    container.setMixer (mixer, inputs, device.getService());
    container.mixSelected (0);
    // Group 2 is hidden, but its slots must still take their values.
    container.groupVisibilityChanged (2, false);

    auto levels = [] (int count, int level)
    {
        juce::Array<juce::var> values;
        for (int i = 0; i < count; ++i)
            values.add (level);
        return values;
    };

    auto targets = [&]
    {
        std::vector<double> result;
        for (auto& slot : container.getSlots())
            result.push_back (slot->getStrips().front()->getMeters().front()->getTargetLevel());
        return result;
    };

    // Twelve values, two per slot for six slots; 65535 reads as 0 dB.
    container.meterGroupData (levels (12, 65535));
    for (auto level : targets())
        EXPECT_DOUBLE_EQ (level, 0.0);

    // Eleven values: the sixth slot keeps its level; text and too many values harm nothing.
    container.meterGroupData (levels (11, 0));
    // Slot 4 takes values 8 and 9 and drops to -128 dB, while slot 5 lacks value 11 and keeps the
    // 0 dB it had.
    EXPECT_DOUBLE_EQ (targets()[4], -128.0);
    EXPECT_DOUBLE_EQ (targets()[5], 0.0);

    auto texts = levels (40, 0);
    texts.set (0, "loud");
    // Text at value 0 reads as silence for slot 0, values past the twelfth are ignored, and slot 5
    // now gets two zeros.
    container.meterGroupData (texts);
    EXPECT_DOUBLE_EQ (targets()[5], -128.0);
}

TEST_F (ContainerFixture, RegistersForTheDeviceAboveTheMixerOnly)
{
    container.setMixer (mixer, inputs, device.getService());
    // Registration takes its ids from the Node and Device trees above the mixer; the expected
    // numbers and group come from the test device.
    EXPECT_EQ (meterClient.getNumListeners(), 1);
    EXPECT_EQ (container.nodeUid, 7001);
    EXPECT_EQ (container.deviceKey, 1);
    EXPECT_EQ (container.groupIndex, 2);

    // A copy has no Node or Device above it: no registration, the old one ends.
    container.setMixer (mixer.createCopy(), inputs, device.getService());
    EXPECT_EQ (meterClient.getNumListeners(), 0);
    EXPECT_EQ (container.nodeUid, -1);
    EXPECT_EQ (container.deviceKey, -1);
}

TEST_F (ContainerFixture, AMixerWithoutMixesOrInvalidLetsGoOfTheSlots)
{
    // Each round first loads the full mixer and selects mix 1, so there are slots to let go of.
    for (const auto& empty : {juce::ValueTree (IDs::Mixer), juce::ValueTree()})
    {
        container.setMixer (mixer, inputs, device.getService());
        container.mixSelected (1);
        ASSERT_FALSE (container.getSlots().empty());

        container.setMixer (empty, {}, device.getService());
        EXPECT_TRUE (container.getSlots().empty());
        EXPECT_EQ (container.getNumChildComponents(), 0);
        EXPECT_EQ (container.getTotalWidth(), 0);
        EXPECT_EQ (container.getNumMixes(), 0);
    }
}

TEST_F (ContainerFixture, BadPairsAndAHundredPairsDoNotBreakTheRow)
{
    auto mix1 = TestDevice::findIndexed (mixer, IDs::Mix, 1);
    // One pair gets a text group index and one a negative index; then 88 copies of pair 2 bring
    // mix 1 to 12 + 88 = 100 pairs.
    TestDevice::findIndexed (mix1, IDs::Pair, 0).setProperty (IDs::groupIndex, "one", nullptr);
    TestDevice::findIndexed (mix1, IDs::Pair, 1).setProperty (IDs::groupIndex, -1, nullptr);
    const auto pair = TestDevice::findIndexed (mix1, IDs::Pair, 2);

    for (int i = 0; i < 88; ++i)
        mix1.appendChild (pair.createCopy(), nullptr);

    container.setMixer (mixer, inputs, device.getService());
    container.mixSelected (1);
    EXPECT_EQ (container.getSlots().size(), 100u);
    EXPECT_EQ (container.getTotalWidth(), 100 * 338);

    container.groupVisibilityChanged (-1, false);
    // Only the pair with group -1 hides, leaving 100 − 1 = 99 slots in the width, so the text
    // group index is not read as -1.
    EXPECT_EQ (container.getTotalWidth(), 99 * 338);
}
} // namespace
