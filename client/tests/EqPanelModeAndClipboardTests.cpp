// The EQ editor's modes (coefficient mode, EQ unavailable) with their command states, its
// keyboard shortcuts and accessibility, copy, paste, reset and Add Band, and the bad trees a
// device can bring.

#include "EqPanelFixture.h"

#include "testing/gui/DeviceTreeBuilder.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

using EqPanelModes = EqPanelFixture;
using EqPanelClipboard = EqPanelFixture;
using EqPanelBadInput = EqPanelFixture;

// Active when isDisabled is clear; the info starts at its defaults, so an id the target does not
// handle also reads as active.
bool isActive (juce::ApplicationCommandTarget& target, juce::CommandID id)
{
    juce::ApplicationCommandInfo info (id);
    target.getCommandInfo (id, info);
    return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

/** Counts the command-state changes the application command manager announces. */
struct CommandStateCounter : juce::ApplicationCommandManagerListener
{
    // Only list changes are counted; invocations are ignored.
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    // The application command manager announces status changes through posted messages, so the
    // count is only read after messages have been pumped.
    void applicationCommandListChanged() override { ++changes; }
    int changes = 0;
};

// Each switch of coefficient mode must announce exactly one command-state change and hide every
// editing control, while the curve stays enabled.
TEST_F (EqPanelModes, CoefficientModeAndUnavailableEqSwapControlsForTheBanner)
{
    makePanel();
    show (5);
    CommandStateCounter counter;
    application.addListener (&counter);
    // Messages posted while building and showing the panel are drained before the counter is
    // reset, so only changes caused by each step are counted.
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    counter.changes = 0;

    struct Step
    {
        const char* what;
        juce::String name;
        int value;
        bool coefficients, available;
        const char* banner;
    };

    // Output 5 of the flagship has no "eqCtrls"; the compact device's SUB has, shown below.
    const Step steps[] = {
        {"coefficient mode on", IDs::coefficientMode, 1, true, true, "SONARWORKS CALIBRATED EQ"},
        {"coefficient mode off", IDs::coefficientMode, 0, false, true, nullptr},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        set (roomCorrection (5), step.name, step.value);
        finishAnimation();
        // finishAnimation pumps messages, so the announcement has arrived by now, and one switch
        // must give exactly one, however many animation steps ran.
        EXPECT_EQ (counter.changes, 1);
        counter.changes = 0;
        EXPECT_EQ (panel->isCoefficientMode(), step.coefficients);
        EXPECT_EQ (panel->getBanner().isVisible(), step.banner != nullptr);

        if (step.banner != nullptr)
        {
            EXPECT_EQ (panel->getBannerText(), step.banner);
        }

        // Knobs, band navigation, band label, undo, redo and both bypass buttons are all hidden
        // together in coefficient mode.
        for (auto* control : std::initializer_list<juce::Component*>{
                 &panel->getFrequencyKnob(), &panel->getGainKnob(), &panel->getQualityKnob(), &panel->getUndoButton(),
                 &panel->getRedoButton(), &panel->getEqBypassButton(), &panel->getBypassButton(),
                 &panel->getNextBandButton(), &panel->getPreviousBandButton(), &panel->getAddBandButton(),
                 &panel->getRemoveBandButton(), &panel->getBandLabel()})
            EXPECT_EQ (control->isVisible(), !step.coefficients) << control->getName();

        // Unlike unavailable EQ on the compact device, coefficient mode leaves the curve enabled.
        EXPECT_TRUE (panel->getCurve().isEnabled());
        // Band commands follow the hidden controls: inactive in coefficient mode and active again
        // once it is off.
        EXPECT_EQ (isActive (commands, EqPanel::nextBand), !step.coefficients);
        EXPECT_EQ (isActive (commands, EqPanel::previousBand), !step.coefficients);
    }

    application.removeListener (&counter);
}

// Unavailable EQ on the compact device's output 3 shows the banner in place of the controls. It
// disables the curve under an overlay and switches off band navigation.
TEST (EqPanelCompact, UnavailableEqShowsItsBannerOverADisabledCurve)
{
    std::unique_ptr<VexUndoManager> undoManagers (VexUndoManager::getInstance());
    TestDevice device (DeviceTreeBuilder::Model::compact);
    undoManagers->deviceUpdate (device.getDevice());
    ComponentCommandManager window;
    EqPanel panel (true, false, &window, true);
    panel.setSize (640, 600);
    auto sub = TestDevice::findIndexed (device.getSection (IDs::RoomCorrection), IDs::Channel, 3);
    // The test needs this parameter to exist; the flagship's output 5 has none.
    auto available = shared::ValueTreeHelpers::getParameter (sub, IDs::eqControlsAvailable, false);
    ASSERT_TRUE (available.isValid());
    const auto outputs = device.getSection (IDs::Outputs);
    panel.setModel (device.getState(), outputs.getChild (0), 3, device.getService(), nullptr);

    // The SUB has no "Solo": S is hidden.
    EXPECT_FALSE (panel.getSoloButton().isVisible());

    // The sequence 0, 1, 0 covers turning EQ off, turning it back on and turning it off again.
    for (const auto value : {0, 1, 0})
    {
        available.setProperty (IDs::value, value, nullptr);
        // This waits only for the animation to stop, without the extra pumping that
        // finishAnimation adds.
        pumpUntil ([&] { return !panel.isAnimating(); });
        EXPECT_EQ (panel.isEqAvailable(), value != 0);
        EXPECT_EQ (panel.getCurve().isEnabled(), value != 0);
        EXPECT_EQ (panel.getCurve().hasDisabledOverlay(), value == 0);
        EXPECT_EQ (panel.getBanner().isVisible(), value == 0);
        EXPECT_EQ (panel.getGainKnob().isVisible(), value != 0);
        EXPECT_EQ (isActive (window, EqPanel::nextBand), value != 0);
    }

    // The unavailable-EQ banner has its own text, different from coefficient mode's.
    EXPECT_EQ (panel.getBannerText(), "SONARWORKS PROFILE - EQ NOT AVAILABLE");
}

// M and S are registered from construction. The clipboard and undo shortcuts appear only after a
// hide and show. While hidden, none of the six is registered.
TEST_F (EqPanelModes, ShortcutsMAndSFromTheStartTheOthersAfterAHideAndShow)
{
    makePanel();
    const auto command = juce::ModifierKeys::commandModifier;

    struct Shortcut
    {
        juce::Button& button;
        juce::KeyPress key;
        bool fromTheStart;
    };

    const Shortcut shortcuts[] = {
        {panel->getMuteButton(), juce::KeyPress ('m'), true},
        {panel->getSoloButton(), juce::KeyPress ('s'), true},
        {panel->getCopyButton(), juce::KeyPress ('c', command, 0), false},
        {panel->getPasteButton(), juce::KeyPress ('v', command, 0), false},
        {panel->getUndoButton(), juce::KeyPress ('z', command, 0), false},
        {panel->getRedoButton(), juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0), false},
    };

    for (const auto& s : shortcuts)
        EXPECT_EQ (s.button.isRegisteredForShortcut (s.key), s.fromTheStart) << s.key.getTextDescription();

    panel->setHidden (true);

    // Hiding clears every shortcut, M and S included.
    for (const auto& s : shortcuts)
        EXPECT_FALSE (s.button.isRegisteredForShortcut (s.key)) << s.key.getTextDescription();

    panel->setHidden (false);

    // Showing again registers all six, including the four that were missing before any hide.
    for (const auto& s : shortcuts)
        EXPECT_TRUE (s.button.isRegisteredForShortcut (s.key)) << s.key.getTextDescription();
}

// Explicit focus order runs from 1 in the listed order: header row, band navigation, knobs, then
// the undo and bypass block.
TEST_F (EqPanelModes, TitlesAndFocusOrder)
{
    makePanel();
    EXPECT_EQ (panel->getTitle(), "EQ Panel");
    EXPECT_TRUE (panel->isFocusContainer());

    const std::pair<juce::Component*, const char*> order[] = {
        {&panel->getChooser(), ""},
        {&panel->getMuteButton(), "Mute"},
        {&panel->getSoloButton(), "Solo"},
        {&panel->getCopyButton(), "Copy"},
        {&panel->getPasteButton(), "Paste"},
        {&panel->getResetButton(), "Reset"},
        {&panel->getBypassButton(), "Bypass"},
        {&panel->getPreviousBandButton(), ""},
        {&panel->getNextBandButton(), ""},
        {&panel->getRemoveBandButton(), ""},
        {&panel->getAddBandButton(), ""},
        {&panel->getFrequencyKnob(), "Frequency"},
        {&panel->getGainKnob(), "Gain"},
        {&panel->getQualityKnob(), "Quality"},
        {&panel->getUndoButton(), "Undo"},
        {&panel->getRedoButton(), "Redo"},
        {&panel->getEqBypassButton(), "EQ Bypass"},
    };

    for (int i = 0; i < (int) std::size (order); ++i)
    {
        EXPECT_EQ (order[i].first->getExplicitFocusOrder(), i + 1) << order[i].first->getName();

        // An empty string marks a control whose title is not checked.
        if (*order[i].second != 0)
        {
            EXPECT_EQ (order[i].first->getTitle(), order[i].second);
        }
    }

    // Captions, the band label and the curve are not exposed to accessibility clients.
    for (juce::Component* silent :
         {(juce::Component*) &panel->getKnobLabel (0), (juce::Component*) &panel->getKnobLabel (2),
          (juce::Component*) &panel->getBandLabel(), (juce::Component*) &panel->getCurve()})
        EXPECT_FALSE (silent->isAccessible()) << silent->getName();
}

// Copy, a paste into another output and a reset must each form one undo step in that output's own
// history.
TEST_F (EqPanelClipboard, CopyPasteResetAsSingleUndoSteps)
{
    // shapeBands gives band 1 type 8 at 4000 on output 5 only. Type and frequency found on output
    // 6's band 1 after the paste can therefore only have come from the clipboard.
    shapeBands (5);
    makePanel();
    show (5, &clipboard);

    // Output 5's settings, copied.
    set (output (5), IDs::trim, -3.0);
    set (output (5), IDs::delay, 12.5);
    set (output (5), IDs::delayEnabled, 0);
    set (roomCorrection (5), IDs::crossover, 80);
    set (roomCorrection (5), IDs::crossoverEnabled, 0);
    set (band (5, 1), IDs::gain, -6.0);
    // Copy reads the model when clicked, so the values written just above are what the clipboard
    // holds.
    click (panel->getCopyButton());
    ASSERT_TRUE (clipboard.getOutputParam (IDs::trim).isValid());
    ASSERT_TRUE (clipboard.getBandParam (1, IDs::gain).isValid());

    // A plain click pastes everything into output 6, as one step of output 6's history.
    panel->getChooser().setSelectedId (6, juce::sendNotificationSync);
    // The snapshot covers both trees, so the undo check catches a paste change left in either.
    const auto pristineRoomCorrection = roomCorrection (6).toXmlString();
    const auto pristine = pristineRoomCorrection + output (6).toXmlString();
    // Output 6's delay before any paste, used below to show that TRIM-only and ignored answers
    // leave it alone.
    const auto delay = (double) valueOf (output (6), IDs::delay);
    click (panel->getPasteButton());
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::trim), -3.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::delay), 12.5);
    EXPECT_EQ ((int) valueOf (output (6), IDs::delayEnabled), 0);
    EXPECT_EQ ((int) valueOf (roomCorrection (6), IDs::crossover), 80);
    EXPECT_EQ ((int) valueOf (roomCorrection (6), IDs::crossoverEnabled), 0);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (6, 1), IDs::gain), -6.0);
    EXPECT_EQ ((int) valueOf (band (6, 1), IDs::filterType), 8);
    EXPECT_EQ ((int) valueOf (band (6, 1), IDs::freq), 4000);

    // A single undo must restore both trees exactly and leave nothing to undo, which proves the
    // paste was one step.
    VexUndoManager::getOutputUndoManager (6)->undo();
    EXPECT_EQ (roomCorrection (6).toXmlString() + output (6).toXmlString(), pristine);
    EXPECT_FALSE (VexUndoManager::getOutputUndoManager (6)->canUndo());

    // The menu's TRIM pastes only the trim; an answer for a panel that is gone does nothing.
    EqPanel::pasteMenuAnswered (panel.get(), EqPanel::TRIM);
    // Only the trim comes back; the delay keeps its pre-paste value and the room correction is
    // untouched.
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::trim), -3.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::delay), delay);
    EXPECT_EQ (roomCorrection (6).toXmlString(), pristineRoomCorrection);

    // Answers that are none of the named choices, 0 and negative included, must not write; the
    // delay check below would catch a write.
    for (const int other : {0, 1, 6, -4})
        EqPanel::pasteMenuAnswered (panel.get(), other);

    // The SafePointer turns null when the panel is destroyed, so the menu answer arrives with no
    // panel and must do nothing.
    juce::Component::SafePointer<EqPanel> gone (panel.get());
    panel.reset();
    EqPanel::pasteMenuAnswered (gone, EqPanel::DELAY);
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::delay), delay);

    // Reset writes the defaults (never the filter types) as one step.
    makePanel();
    show (6, &clipboard);
    click (panel->getPasteButton());
    click (panel->getResetButton());
    const std::pair<juce::ValueTree, juce::String> defaults[] = {
        {output (6), IDs::trim},  {output (6), IDs::delay}, {roomCorrection (6), IDs::crossover},
        {band (6, 1), IDs::gain}, {band (6, 1), IDs::freq}, {band (6, 1), IDs::quality},
    };

    // What a reset writes: the node's own default, else the value model's, constrained.
    for (const auto& [tree, name] : defaults)
    {
        const auto node = param (tree, name);
        const auto model = device.getService()->getValueModel ((int) node[IDs::key]);
        ASSERT_NE (model, nullptr) << name;
        // node[IDs::key] selects the value model. A missing model fails the assertion before any
        // call through it.
        EXPECT_EQ (valueOf (tree, name), model->constrain (node.getProperty ("defaultValue", model->getDefault())))
            << name;
    }

    // Reset writes band 1's frequency, gain and quality but leaves its filter type at 8.
    EXPECT_EQ ((int) valueOf (band (6, 1), IDs::filterType), 8);
    // One undo reverses only the reset, back to the pasted -3 and -6, not to the values before the
    // paste.
    VexUndoManager::getOutputUndoManager (6)->undo();
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::trim), -3.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (6, 1), IDs::gain), -6.0);
}

// In coefficient mode, paste and reset still change output settings but leave every band as it
// was.
TEST_F (EqPanelClipboard, CoefficientModeKeepsTheBandsFromPasteAndReset)
{
    shapeBands (5);
    shapeBands (6);
    makePanel();
    show (5, &clipboard);
    set (band (5, 0), IDs::gain, 5.0);
    set (output (5), IDs::trim, -2.0);
    click (panel->getCopyButton());

    show (6, &clipboard);
    set (roomCorrection (6), IDs::coefficientMode, 1);
    set (band (6, 0), IDs::gain, 1.0);
    // Neither ALL nor EQ may change band 0's gain of 1 while the target is in coefficient mode;
    // ALL still pastes the trim.
    panel->applyCopiedState (EqPanel::ALL);
    panel->applyCopiedState (EqPanel::EQ);
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::trim), -2.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (6, 0), IDs::gain), 1.0);
    panel->resetState();
    // Reset returns trim to 0.0 but again keeps band 0's gain.
    EXPECT_DOUBLE_EQ ((double) valueOf (output (6), IDs::trim), 0.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (6, 0), IDs::gain), 1.0);
}

// The window variant is shown without a clipboard, so a paste changes neither tree and records no
// undo step.
TEST_F (EqPanelClipboard, WithoutAClipboardNothingIsCopiedOrPasted)
{
    makePanel (true);
    show (5);
    const auto before = roomCorrection (5).toXmlString() + output (5).toXmlString();
    panel->applyCopiedState (EqPanel::ALL);
    EXPECT_EQ (roomCorrection (5).toXmlString() + output (5).toXmlString(), before);
    EXPECT_FALSE (VexUndoManager::getOutputUndoManager (5)->canUndo());
}

// A clipboard filled from the compact device's output 1 lands on parameters with matching names
// and is constrained to the flagship's ranges: a trim of -55 becomes -12.
TEST_F (EqPanelClipboard, AClipboardOfAnotherDeviceIsMatchedByNameAndConstrained)
{
    TestDevice compact (DeviceTreeBuilder::Model::compact);
    auto left = TestDevice::findIndexed (compact.getSection (IDs::RoomCorrection), IDs::Channel, 1);
    auto leftOutput = TestDevice::findIndexed (compact.getSection (IDs::Outputs), IDs::Channel, 1);
    set (leftOutput, IDs::trim, -55.0); // beyond the flagship's trim range
    set (TestDevice::findIndexed (left, IDs::Band, 2), IDs::gain, 4.0);
    // The clipboard is filled straight from the trees, so no panel of the compact device is
    // needed.
    clipboard.setRoomCorrectionValueTree (left);
    clipboard.setOutputValueTree (leftOutput);

    shapeBands (5);
    makePanel();
    show (5, &clipboard);
    click (panel->getPasteButton());
    EXPECT_DOUBLE_EQ ((double) valueOf (output (5), IDs::trim), -12.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 2), IDs::gain), 4.0);
    // Band 18 takes the compact device's band 18 gain, matched by band index.
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 18), IDs::gain),
                      (double) valueOf (TestDevice::findIndexed (left, IDs::Band, 18), IDs::gain));
}

// Each Add Band click raises addFilterBand by one and selects the first unused slot when there is
// one. None of this goes into the undo history.
TEST_F (EqPanelClipboard, AddBandRaisesTheDevicesCounterEvenWithoutAFreeSlot)
{
    shapeBands (5);
    makePanel();
    show (5);
    set (roomCorrection (5), IDs::addFilterBand, 3);
    click (panel->getAddBandButton());
    EXPECT_EQ ((int) valueOf (roomCorrection (5), IDs::addFilterBand), 4);
    // After shapeBands slots 0 and 1 are in use, so 2 is the first with type 11.
    EXPECT_EQ (panel->getBandIndex(), 2) << "the first unused slot";

    // With slots 0 to 15 all in use there is no free slot to select, yet the counter still goes
    // from 4 to 5.
    for (int i = 0; i < 16; ++i)
        set (band (5, i), IDs::filterType, 8);

    show (5);
    click (panel->getAddBandButton());
    EXPECT_EQ ((int) valueOf (roomCorrection (5), IDs::addFilterBand), 5);

    // Written as text by a peer: raised from its integer value.
    set (roomCorrection (5), IDs::addFilterBand, "7");
    click (panel->getAddBandButton());
    // The text "7" is read as 7 and raised to the integer 8.
    EXPECT_EQ ((int) valueOf (roomCorrection (5), IDs::addFilterBand), 8);
    // Three raises of the counter, and none recorded in output 5's history.
    EXPECT_FALSE (VexUndoManager::getOutputUndoManager (5)->canUndo());
}

// Missing sections, an empty model, an output the chooser lacks, malformed channels and absent
// undo histories must each leave a defined state rather than fail.
TEST_F (EqPanelBadInput, TreesWithoutSectionsChannelsOrHistories)
{
    makePanel();

    // No RoomCorrection, no Outputs: an empty chooser and unbound, disabled controls.
    for (const auto& omitted : {IDs::RoomCorrection, IDs::Outputs})
    {
        // Removing a section from a copy leaves the fixture's device tree whole for later steps.
        auto state = device.getState().createCopy();
        state.removeChild (state.getChildWithName (omitted), nullptr);
        panel->setModel (state, {}, 5, device.getService(), &clipboard);
        // The chooser lists the RoomCorrection channels, 0 without them and 16 otherwise. Mute
        // depends on the Outputs section and the knobs on RoomCorrection, so each omission
        // disables one side.
        EXPECT_EQ (panel->getChooser().getNumItems(), omitted == IDs::RoomCorrection ? 0 : 16);
        EXPECT_EQ (panel->getMuteButton().isEnabled(), omitted == IDs::RoomCorrection);
        EXPECT_EQ (panel->getFrequencyKnob().isBound(), omitted == IDs::Outputs);
        // Copy, paste and reset run on the half-missing model only to show that they complete.
        click (panel->getCopyButton());
        panel->applyCopiedState (EqPanel::ALL);
        panel->resetState();
    }

    // A fully empty model with no service leaves the chooser empty.
    panel->setModel ({}, {}, 5, nullptr, nullptr);
    EXPECT_EQ (panel->getChooser().getNumItems(), 0);

    // An output the chooser does not list stays shown once the chooser has reported its refill.
    std::vector<int> shown;
    panel->outputSelectionCallback = [&] (int o, int) { shown.push_back (o); };
    // Output 17 is not in the chooser, yet after the posted messages it has been reported once and
    // not replaced.
    show (17);
    ASSERT_TRUE (corvane::test::pumpPosted (2));
    EXPECT_EQ (shown, std::vector<int> ({17}));
    show (5);
    ASSERT_TRUE (corvane::test::pumpPosted (2));
    // Output 17 appears once and output 5 twice: once from setModel and once more after the refill
    // is handled.
    EXPECT_EQ (shown, std::vector<int> ({17, 5, 5})) << "the refilled chooser shows output 5 again";
    panel->outputSelectionCallback = nullptr;

    // Channels without a name or an index, and two with one index: listed as given.
    auto state = device.getState().createCopy();
    auto channels = state.getChildWithName (IDs::RoomCorrection);
    channels.getChild (2).removeProperty (IDs::name, nullptr);
    channels.getChild (3).removeProperty (IDs::index, nullptr);
    // Child 4 now repeats index 1, which another channel already uses.
    channels.getChild (4).setProperty (IDs::index, 1, nullptr);
    panel->setModel (state, {}, 1, device.getService(), nullptr);
    // One fewer item than the 16 listed when only Outputs was removed.
    EXPECT_EQ (panel->getChooser().getNumItems(), 15);
    // Every item text must be non-empty, so a channel without a name never gives a blank entry.
    EXPECT_EQ (panel->getChooser().getItemText (0), "1");
    EXPECT_EQ (panel->getChooser().getItemText (1), "CENTER");
    EXPECT_EQ (panel->getChooser().getItemId (1), 1);

    for (int i = 0; i < panel->getChooser().getNumItems(); ++i)
        EXPECT_TRUE (panel->getChooser().getItemText (i).isNotEmpty()) << i;

    // Without histories (no device update yet), edits write without undo and undo does nothing.
    undoManagers->deviceUpdate ({});
    shapeBands (5);
    show (5);
    EXPECT_EQ (panel->getUndoManager(), nullptr);
    // With no history the knob's edit goes straight into the model, here to band 16's gain.
    panel->getGainKnob().setValue (3.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 16), IDs::gain), 3.0);
    click (panel->getUndoButton());
    click (panel->getRedoButton());
    // Undo and redo clicks with no history leave the edited value in place.
    EXPECT_DOUBLE_EQ ((double) valueOf (band (5, 16), IDs::gain), 3.0);
}
} // namespace
} // namespace corvane::test
