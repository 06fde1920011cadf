// The EQ editor's bindings: knobs on the current band through the output's undo history, the
// switches and their texts, the master's solo reset on Alt-click, rebinding on another band or
// output (without leaving stale controls behind), the output colours, the modes and their command
// states, the keyboard shortcuts, accessibility, and the bad trees a device can bring.

#include "EqPanelFixture.h"

#include "lookandfeel/VexPalette.h"
#include "testing/gui/PixelProbe.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

using EqPanelBinding = EqPanelFixture;

// Maps an output number to its undo history; the pointer comparisons below only hold if repeated
// calls for one output return the same manager.
juce::UndoManager* historyOf (int output)
{
    return VexUndoManager::getOutputUndoManager (output);
}

// The panel is built before it shows an output, and show(5) binds it to output 5. Pointer checks
// against historyOf(5) therefore prove that the panel writes through that output's own history.
TEST_F (EqPanelBinding, KnobsFollowTheCurrentBandAndWriteThroughTheOutputsHistory)
{
    shapeBands (5);
    makePanel();
    show (5);

    // The low shelf is the curve's first band.
    ASSERT_NE (panel->getCurve().getSelectedFilterBand(), nullptr);
    // Index 16 is the low shelf, which the curve selects first. The navigation below shows the
    // order wrapping from 16 to 0 and from 0 back to 16.
    EXPECT_EQ (panel->getBandIndex(), 16);
    EXPECT_EQ (panel->getUndoManager(), historyOf (5));

    for (auto* knob : {&panel->getFrequencyKnob(), &panel->getGainKnob(), &panel->getQualityKnob()})
    {
        EXPECT_TRUE (knob->isBound());
        EXPECT_TRUE (knob->isEnabled());
    }

    EXPECT_DOUBLE_EQ (panel->getFrequencyKnob().getValue(), 100.0);

    // A knob move reaches the curve's band and the node, as one step of output 5's history.
    historyOf (5)->beginNewTransaction();
    // The transaction opened on the line above groups this gain write and the quality write. A
    // single undo click then reverts both: gain goes from 4.5 back to 0, and quality from 12 back
    // to 1.
    panel->getGainKnob().setValue (4.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (panel->getCurve().getSelectedFilterBand()->getGain(), 4.5f);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 16), IDs::gain), 4.5);
    panel->getQualityKnob().setValue (99.0, juce::sendNotificationSync);
    // Asking for 99 stores 12, so the knob clamps to the band's range before it writes the node.
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 16), IDs::quality), 12.0) << "constrained";
    ASSERT_TRUE (historyOf (5)->canUndo());
    // Output 6's history stays empty, which shows that writes land only in the history of the
    // output on display.
    EXPECT_FALSE (historyOf (6)->canUndo());

    click (panel->getUndoButton());
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 16), IDs::gain), 0.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 16), IDs::quality), 1.0);
    click (panel->getRedoButton());
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 16), IDs::gain), 4.5);

    // A band picked on the curve, by the arrows or by the commands rebinds the knobs.
    panel->getCurve().selectNextFilterBand();
    EXPECT_EQ (panel->getBandIndex(), 0);
    EXPECT_DOUBLE_EQ (panel->getFrequencyKnob().getValue(), 1000.0);
    // This goes through the fixture's command manager, so it also checks that the panel is
    // reachable as a command target for nextBand.
    EXPECT_TRUE (commands.perform (juce::ApplicationCommandTarget::InvocationInfo (EqPanel::nextBand)));
    EXPECT_EQ (panel->getBandIndex(), 1);
    EXPECT_DOUBLE_EQ (panel->getGainKnob().getValue(), 2.0);
    click (panel->getPreviousBandButton());
    EXPECT_EQ (panel->getBandIndex(), 0);
    EXPECT_TRUE (commands.perform (juce::ApplicationCommandTarget::InvocationInfo (EqPanel::previousBand)));
    EXPECT_EQ (panel->getBandIndex(), 16);
    // An id the panel does not handle makes perform return false instead of acting on a band.
    EXPECT_FALSE (panel->perform (juce::ApplicationCommandTarget::InvocationInfo (7)));

    // With band 16 current again, the frequency knob must write only that band's node, while band
    // 0 keeps its 1000.
    panel->getFrequencyKnob().setValue (250.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) valueOf (band (5, 16), IDs::freq), 250);
    EXPECT_EQ ((int) valueOf (band (5, 0), IDs::freq), 1000);
}

TEST_F (EqPanelBinding, SwitchesShowTheirTextsAndToggleTheirNodes)
{
    makePanel();
    show (5);

    struct Case
    {
        // A reference, so each case drives the panel's own button rather than a copy.
        ParameterTextButton& button;
        juce::ValueTree tree;
        juce::String name, text;
    };

    const Case cases[] = {
        {panel->getBypassButton(), roomCorrection (5), IDs::bypass, "BYPASS"},
        {panel->getEqBypassButton(), roomCorrection (5), IDs::eqBypass, "BYPASS EQ"},
        {panel->getMuteButton(), output (5), IDs::mute, "M"},
        {panel->getSoloButton(), output (5), IDs::solo, "S"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.button.getButtonText(), c.text);
        EXPECT_TRUE (c.button.isEnabled());
        click (c.button);
        EXPECT_EQ ((int) valueOf (c.tree, c.name), 1);
        EXPECT_TRUE (c.button.getToggleState());
        EXPECT_EQ (c.button.getButtonText(), c.text);
        // Writing 0 straight into the node must clear the toggle, so the buttons follow the tree
        // as well as write to it.
        set (c.tree, c.name, 0);
        EXPECT_FALSE (c.button.getToggleState());
    }

    // The clicks above changed four nodes, yet output 5's history stays empty.
    EXPECT_FALSE (historyOf (5)->canUndo()) << "the switches write without undo";
}

TEST_F (EqPanelBinding, AltClickOnSoloClearsTheMastersSoloOnly)
{
    makePanel();
    show (5);
    auto& solo = panel->getSoloButton();
    set (output (0), IDs::soloActive, 1);
    set (output (5), IDs::solo, 1);

    // Alt on solo only clears output 0's "SoloAct"; output 5's solo and its toggle keep their
    // state.
    click (solo, juce::ModifierKeys::altModifier);
    EXPECT_EQ ((int) valueOf (output (0), IDs::soloActive), 0);
    EXPECT_EQ ((int) valueOf (output (5), IDs::solo), 1);
    EXPECT_TRUE (solo.getToggleState());

    // Other modifiers click as usual.
    set (output (0), IDs::soloActive, 1);
    // Shift is handled as a plain click: solo goes from 1 to 0 and the master's flag stays at 1.
    click (solo, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ ((int) valueOf (output (5), IDs::solo), 0);
    EXPECT_EQ ((int) valueOf (output (0), IDs::soloActive), 1);

    // A master without "SoloAct": Alt-click toggles the output's solo.
    param (output (0), IDs::soloActive).getParent().removeChild (param (output (0), IDs::soloActive), nullptr);
    // The panel is shown again so that it rebinds against the master, which no longer has
    // "SoloAct"; Alt then falls back to toggling solo from 0 to 1.
    show (5);
    click (solo, juce::ModifierKeys::altModifier);
    EXPECT_EQ ((int) valueOf (output (5), IDs::solo), 1);
}

/** Output 5's trees as text, to see that nothing of them changed. */
juce::String snapshot (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // The XML of both trees is joined, so any changed property or child makes two snapshots
    // differ.
    return a.toXmlString() + b.toXmlString();
}

TEST_F (EqPanelBinding, AnotherOutputLeavesNoStaleControlBehind)
{
    shapeBands (5);
    shapeBands (6);
    makePanel();
    show (5);
    ASSERT_TRUE (panel->getSoloButton().isVisible());

    // Output 6 loses its "Solo", the current band its "F", the channel its "coefMd".
    output (6).removeChild (param (output (6), IDs::solo), nullptr);
    band (6, 16).removeChild (param (band (6, 16), IDs::freq), nullptr);
    // Setting 0 here makes the later write of 1 a real change, one that a listener still bound to
    // output 5 would report.
    set (roomCorrection (5), IDs::coefficientMode, 0);
    roomCorrection (6).removeChild (param (roomCorrection (6), IDs::coefficientMode), nullptr);

    const auto before = snapshot (roomCorrection (5), output (5));
    // Picking 6 in the chooser switches the output, and the undo manager follows it.
    panel->getChooser().setSelectedId (6, juce::sendNotificationSync);
    ASSERT_EQ (panel->getUndoManager(), historyOf (6));
    EXPECT_FALSE (panel->getSoloButton().isVisible());
    EXPECT_FALSE (panel->getSoloButton().isEnabled());
    EXPECT_EQ (panel->getBandIndex(), 16);
    // Only the node that is missing leaves its knob unbound; gain on the same band stays bound.
    EXPECT_FALSE (panel->getFrequencyKnob().isBound());
    EXPECT_FALSE (panel->getFrequencyKnob().isEnabled());
    EXPECT_TRUE (panel->getGainKnob().isBound());

    panel->getFrequencyKnob().setValue (300.0, juce::sendNotificationSync);
    click (panel->getSoloButton());
    // Writes made through controls that are now unbound must not reach output 5's old trees.
    EXPECT_EQ (snapshot (roomCorrection (5), output (5)), before);

    // Output 5's coefficient mode no longer reaches the panel.
    set (roomCorrection (5), IDs::coefficientMode, 1);
    EXPECT_FALSE (panel->isCoefficientMode());
    set (roomCorrection (5), IDs::coefficientMode, 0);

    // A headphone output has no room-correction channel: everything unbound, nothing written.
    CopiedState copied;
    // The state is copied from output 5 first, so the apply below has something to write while
    // output 17 is shown.
    show (5, &copied);
    click (panel->getCopyButton());
    show (17, &copied);
    const auto beforeAll = snapshot (roomCorrection (5), output (5));

    for (auto* knob : {&panel->getFrequencyKnob(), &panel->getGainKnob(), &panel->getQualityKnob()})
    {
        EXPECT_FALSE (knob->isBound());
        EXPECT_FALSE (knob->isEnabled());
        // Each knob is driven to its maximum, so any write that got through would show in the
        // snapshot.
        knob->setValue (knob->getMaximum(), juce::sendNotificationSync);
    }

    for (auto* button : {&panel->getBypassButton(), &panel->getEqBypassButton(), &panel->getSoloButton()})
    {
        EXPECT_FALSE (button->isEnabled()) << button->getName();
        click (*button);
    }

    // Output 17 has an output model but no room-correction model, which is what leaves every
    // control unbound.
    EXPECT_EQ (panel->getDspModel(), nullptr);
    EXPECT_NE (panel->getOutputModel(), nullptr);
    panel->applyCopiedState (EqPanel::ALL);
    panel->resetState();
    // Applying the copied state and resetting both do nothing without a DSP model, and no undo
    // step is recorded.
    EXPECT_EQ (snapshot (roomCorrection (5), output (5)), beforeAll);
    EXPECT_FALSE (historyOf (5)->canUndo());
}

TEST_F (EqPanelBinding, OutputColourByGroupReachesKnobsButtonsAndBanner)
{
    struct Case
    {
        const char* what;
        // A juce::var, so the cases can feed a number, an array or a string as the group.
        juce::var groupIndex;
        juce::Colour colour;
        int group;
    };

    // The group comes from the first element of an array, an empty array resolves to group 2, and
    // the text "3" reads as 3. Group 4 shares group 2's colour, and group 5 gets translucent light
    // grey.
    const Case cases[] = {
        {"heights", 0, juce::Colour (0xff7c63f7), 0},
        {"sides", 1, juce::Colour (0xff2d82d7), 1},
        {"fronts, first of an array", juce::Array<juce::var> (2, 4), juce::Colour (0xff572c7a), 2},
        {"subs", 3, juce::Colour (0xff00a177), 3},
        {"stereo", 4, juce::Colour (0xff572c7a), 4},
        {"no group", 5, juce::Colours::lightgrey.withAlpha (0.6f), 5},
        {"empty array", juce::Array<juce::var>(), juce::Colour (0xff572c7a), 2},
        {"text", "3", juce::Colour (0xff00a177), 3},
    };

    makePanel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        output (5).setProperty (IDs::groupIndex, c.groupIndex, nullptr);
        std::vector<std::pair<int, int>> reported;
        // The callback is reinstalled on every pass, so reported holds exactly the reports made by
        // this show.
        panel->outputSelectionCallback = [&] (int o, int g) { reported.emplace_back (o, g); };
        show (5);

        // One report per show, carrying the output and the resolved group.
        EXPECT_EQ (reported, (std::vector<std::pair<int, int>>{{5, c.group}}));
        EXPECT_EQ (panel->findColour (VEX::accentColourId), c.colour);
        EXPECT_EQ (panel->getGainKnob().findColour (juce::Slider::backgroundColourId), c.colour);
        EXPECT_EQ (panel->getMuteButton().findColour (juce::TextButton::buttonColourId), c.colour);
        EXPECT_EQ (panel->getEqBypassButton().findColour (juce::TextButton::buttonColourId), c.colour);
        EXPECT_EQ (panel->getBanner().findColour (VEX::bannerBackgroundColourId), c.colour);
        EXPECT_EQ (panel->getMuteButton().getProperties()["style"], juce::var (4));
        EXPECT_EQ (panel->getEqBypassButton().getProperties()["style"], juce::var (1));

        // Captions on the colour read at 4.5:1 at least, white wherever white does.
        const auto caption = panel->getKnobLabel (1).findColour (juce::Label::textColourId);
        // The colour is laid over the opaque panel background because the no-group colour has
        // alpha 0.6, and the contrast must be measured on what is actually drawn.
        const auto shown = panel->findColour (VEX::panelBackgroundColourId).withAlpha (1.0f).overlaidWith (c.colour);
        EXPECT_GE (PixelProbe::contrastRatio (caption, shown), 4.5);
        // Mute text and banner text reuse the caption colour, so each gets the same checked
        // contrast.
        EXPECT_EQ (panel->getMuteButton().findColour (juce::TextButton::textColourOffId), caption);
        EXPECT_EQ (panel->getBanner().findColour (VEX::bannerTextColourId), caption);
    }
}
} // namespace
} // namespace corvane::test
