// The output clipboard (what a copy keeps and how the pastes find it) and the selected-output
// panel's following of the room view's selection.

#include "SpeakerGroupColours.h"

#include "dspmodels/CopiedState.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "panels/SelectedOutputPanel.h"
#include "testing/gui/EqTestChannel.h"
#include "windows/WindowIDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::EqTestChannel;
using corvane::test::TestDevice;

TEST (CopiedState, KeepsBandsOnlyWhenCoefficientModeIsOff)
{
    struct Case
    {
        const char* what;
        juce::var coefMd; // void: the channel has no "coefMd"
        // Whether the band params should be found in the copy.
        bool bandsKept;
    };

    // An absent coefMd is treated like true: the bands are dropped.
    const Case cases[] = {{"coefMd true", true, false}, {"coefMd false", false, true}, {"coefMd absent", {}, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EqTestChannel eq;
        eq.setShowcase();
        auto mode = shared::ValueTreeHelpers::getParameter (eq.channel, IDs::coefficientMode, false);

        // A void var stands for an absent param, so the param is removed rather than set.
        if (c.coefMd.isVoid())
            eq.channel.removeChild (mode, nullptr);
        else
            mode.setProperty (IDs::value, c.coefMd, nullptr);

        CopiedState clipboard;
        // An empty clipboard returns invalid trees.
        EXPECT_FALSE (clipboard.getRoomCorrectionParam (IDs::crossover).isValid());
        clipboard.setRoomCorrectionValueTree (eq.channel);

        // The showcase channel's crossover of 100 is copied whatever the mode.
        EXPECT_EQ ((int) clipboard.getRoomCorrectionParam (IDs::crossover)[IDs::value], 100);
        EXPECT_TRUE (clipboard.getRoomCorrectionParam (IDs::crossoverEnabled).isValid());
        // The mode param itself is copied only when the channel has one.
        EXPECT_EQ (clipboard.getRoomCorrectionParam (IDs::coefficientMode).isValid(), !c.coefMd.isVoid());
        EXPECT_EQ (clipboard.getBandParam (0, IDs::gain).isValid(), c.bandsKept);
        // Band 16 follows the mode as well as band 0.
        EXPECT_EQ (clipboard.getBandParam (16, IDs::freq).isValid(), c.bandsKept);

        // The device channel itself keeps its bands.
        EXPECT_TRUE (eq.band (0).isValid());
    }
}

TEST (CopiedState, FindsBandsByIndexAndIsIndependentOfTheDevice)
{
    EqTestChannel eq;
    eq.setShowcase();
    eq.set (3, IDs::gain, -4.5);

    // Move band 3 to the front: the lookup goes by "index", not position.
    auto band3 = eq.band (3);
    // With band 3 at position 0, a lookup by position would return band 3 when asked for band 0.
    eq.channel.moveChild (eq.channel.indexOf (band3), 0, nullptr);

    CopiedState clipboard;
    clipboard.setRoomCorrectionValueTree (eq.channel);
    EXPECT_DOUBLE_EQ ((double) clipboard.getBandParam (3, IDs::gain)[IDs::value], -4.5);
    // Band 0 keeps the showcase gain of 4.0 although it now sits at position 1.
    EXPECT_DOUBLE_EQ ((double) clipboard.getBandParam (0, IDs::gain)[IDs::value], 4.0);
    // An unknown band index or param name gives an invalid tree, not a default.
    EXPECT_FALSE (clipboard.getBandParam (42, IDs::gain).isValid());
    EXPECT_FALSE (clipboard.getBandParam (3, "nothing").isValid());

    // Later device changes do not reach the copy.
    eq.set (3, IDs::gain, 9.0);
    // The copy still holds -4.5 after the device moved to 9.0.
    EXPECT_DOUBLE_EQ ((double) clipboard.getBandParam (3, IDs::gain)[IDs::value], -4.5);

    auto output = TestDevice::findIndexed (eq.device.getSection (IDs::Outputs), IDs::Channel, 1);
    clipboard.setOutputValueTree (output);
    EXPECT_TRUE (clipboard.getOutputParam (IDs::trim).isValid());
    EXPECT_TRUE (clipboard.getOutputParam (IDs::delayEnabled).isValid());
    // An output copy carries output params such as trim and delayEnabled, but no crossover.
    EXPECT_FALSE (clipboard.getOutputParam (IDs::crossover).isValid());
}

TEST (CopiedState, ASecondCopyReplacesEverything)
{
    EqTestChannel eq;
    CopiedState clipboard;
    clipboard.setRoomCorrectionValueTree (eq.channel);
    auto output = TestDevice::findIndexed (eq.device.getSection (IDs::Outputs), IDs::Channel, 1);
    clipboard.setOutputValueTree (output);
    // Asserted first, so the invalid band 5 later shows it was dropped and not that it was never
    // there.
    ASSERT_TRUE (clipboard.getBandParam (5, IDs::quality).isValid());

    // A channel of another device with nothing but a crossover and one band of its own.
    juce::ValueTree foreign (IDs::Channel);
    foreign.setProperty ("smpteName", "X1", nullptr);
    juce::ValueTree crossover (IDs::param), mode (IDs::param), band (IDs::Band), gain (IDs::param);
    crossover.setProperty (IDs::name, IDs::crossover, nullptr).setProperty (IDs::value, 250, nullptr);
    mode.setProperty (IDs::name, IDs::coefficientMode, nullptr).setProperty (IDs::value, false, nullptr);
    gain.setProperty (IDs::name, IDs::gain, nullptr).setProperty (IDs::value, 1.5, nullptr);
    // setProperty returns the tree, so the band gets its index and its gain in one chain.
    band.setProperty (IDs::index, 7, nullptr).appendChild (gain, nullptr);
    foreign.appendChild (crossover, nullptr);
    foreign.appendChild (mode, nullptr);
    foreign.appendChild (band, nullptr);

    // The new copy holds only what the foreign channel has: no crossoverEnabled and no band 5, but
    // band 7 with its own gain.
    clipboard.setRoomCorrectionValueTree (foreign);
    EXPECT_EQ ((int) clipboard.getRoomCorrectionParam (IDs::crossover)[IDs::value], 250);
    EXPECT_FALSE (clipboard.getRoomCorrectionParam (IDs::crossoverEnabled).isValid());
    EXPECT_FALSE (clipboard.getBandParam (5, IDs::quality).isValid());
    EXPECT_DOUBLE_EQ ((double) clipboard.getBandParam (7, IDs::gain)[IDs::value], 1.5);

    juce::ValueTree emptyOutput (IDs::Channel);
    // An empty output channel likewise clears the earlier output copy.
    clipboard.setOutputValueTree (emptyOutput);
    EXPECT_FALSE (clipboard.getOutputParam (IDs::trim).isValid());

    // An invalid channel empties the copy.
    juce::ValueTree invalid;
    // An invalid tree clears the copy rather than keeping the previous one.
    clipboard.setRoomCorrectionValueTree (invalid);
    EXPECT_FALSE (clipboard.getRoomCorrectionParam (IDs::crossover).isValid());
}

/** A page that counts its updates. */
struct CountingPage : SelectedOutputPanel
{
    // The base gets the title and the UI tree. deviceState is set afterwards, so the page reads
    // its channels from this device.
    CountingPage (juce::ValueTree& ui, const juce::ValueTree& state)
        : SelectedOutputPanel ("SPEAKER SETUP", ui)
    {
        deviceState = state;
    }

    // Counts each call instead of acting, so tests see exactly when the page was told of a change.
    void uiStateUpdated() override { ++updates; }
    // Puts another UI tree in place of ui as the one the page follows.
    void followOther (const juce::ValueTree& other) { uiState = other; }

    int updates = 0;
};

TEST (SelectedOutputPanel, FollowsOutputSelectedAndReadsTheGroupWithIt)
{
    TestDevice device;
    juce::ValueTree ui (Window::IDs::MainWindow);
    CountingPage page (ui, device.getState());

    // Before any selection: output 3, no channels, no update.
    page.stateChanged();
    // Before any OutputSelected, the page reports output 3 and no channels.
    EXPECT_EQ (page.getSelectedOutput(), 3);
    EXPECT_FALSE (page.getSelectedRoomCorrectionChannel().isValid());
    EXPECT_FALSE (page.getSelectedOutputChannel().isValid());
    EXPECT_EQ (page.updates, 0);
    EXPECT_EQ (page.findColour (juce::GroupComponent::textColourId), VEX::white);

    // The group alone changes nothing.
    ui.setProperty (UI::IDs::OutputGroupSelected, 1, nullptr);
    // Setting only the group does not update the page.
    EXPECT_EQ (page.updates, 0);

    ui.setProperty (UI::IDs::OutputSelected, 5, nullptr);
    // Setting the output updates the page once, and the group set earlier is read with it.
    EXPECT_EQ (page.updates, 1);
    EXPECT_EQ (page.getSelectedOutput(), 5);
    EXPECT_EQ (page.getSelectedGroup(), 1);
    // The room-correction channel found carries index 5 and belongs to the device's RoomCorrection
    // section, just as the output channel belongs to Outputs.
    EXPECT_EQ (page.getSelectedRoomCorrectionChannel()[IDs::index], juce::var (5));
    EXPECT_TRUE (page.getSelectedRoomCorrectionChannel().isAChildOf (device.getSection (IDs::RoomCorrection)));
    EXPECT_TRUE (page.getSelectedOutputChannel().isAChildOf (device.getSection (IDs::Outputs)));
    // Group 1 gives this accent colour.
    EXPECT_EQ (page.findColour (VEX::accentColourId), juce::Colour (0xff2d82d7));

    // An output the device lacks leaves both channels invalid, and still tells the page.
    ui.setProperty (UI::IDs::OutputSelected, 99, nullptr);
    // Output 99 still counts as an update even though both channels come back invalid.
    EXPECT_EQ (page.updates, 2);
    EXPECT_FALSE (page.getSelectedRoomCorrectionChannel().isValid());
    EXPECT_FALSE (page.getSelectedOutputChannel().isValid());

    // Redirecting the followed tree re-reads the selection from the new one.
    juce::ValueTree other (Window::IDs::MainWindow);
    other.setProperty (UI::IDs::OutputSelected, 2, nullptr);
    page.followOther (other);
    // Assigning the new tree counts as one update and reads its output 2. The tree carries no
    // group, and the page reports group 4.
    EXPECT_EQ (page.updates, 3);
    EXPECT_EQ (page.getSelectedOutput(), 2);
    EXPECT_EQ (page.getSelectedGroup(), 4);
    other.setProperty (UI::IDs::OutputSelected, 1, nullptr);
    // The page now listens to the new tree: a change there adds an update.
    EXPECT_EQ (page.updates, 4);
}

TEST (SelectedOutputPanel, TakesTheGroupColourOfTheSelectedOutput)
{
    TestDevice device;
    juce::ValueTree ui (Window::IDs::MainWindow);
    CountingPage page (ui, device.getState());

    for (const auto& [group, colour] : corvane::test::speakerGroupColours)
    {
        SCOPED_TRACE (group);
        ui.setProperty (UI::IDs::OutputGroupSelected, group, nullptr);
        // The output changes on each pass as well, because setting the group alone does not update
        // the page.
        ui.setProperty (UI::IDs::OutputSelected, 10 + group, nullptr);
        EXPECT_EQ (page.findColour (VEX::accentColourId), colour);
    }
}
} // namespace
