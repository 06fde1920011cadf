// What the room view's output buttons do: their state codes, mute and solo by click with the
// clear-all announcements, the selection in setup mode with the UI-state tree, bad outputs and
// the colours per theme, and a room that draws as a new one after its outputs or theme changed.

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "model/IDs.h"
#include "room/RoomPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/ScriptedAnnouncementSink.h"
#include "testing/gui/TestDevice.h"
#include "windows/WindowIDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::TestDevice;
using State = RoomOutputButton::ButtonState;

/** Catches what the room view announces while it lives. */
struct Announcements
{
    juce::StringArray spoken;
    corvane::test::ScriptedAnnouncementSink sink{[this] (const juce::String& text, auto) { spoken.add (text); }};
};

/** A flagship room view at 1000 x 600 bound to the fixture tree. */
struct RoomFixture
{
    // A test can pass in its own tree to seed the stored selection before the panel reads it; by
    // default each fixture gets a fresh, empty MainWindow tree.
    explicit RoomFixture (juce::ValueTree ui = juce::ValueTree (Window::IDs::MainWindow))
        : uiState (ui)
        , room (uiState, true, -1, -1)
    {
        room.setSize (1000, 600);
        // The outputs are bound only after the size is set. The buttons come from the device's
        // Outputs section and are read back through getOutputButtons.
        room.setModel (outputs(), device.getService());
    }

    // A ValueTree is a shared handle, so writes through param and set reach the same section the
    // panel listens to. They are not made on a copy.
    juce::ValueTree outputs() const { return device.getSection (IDs::Outputs); }
    juce::ValueTree param (int index, const juce::String& name) const
    {
        // Finds the Channel whose index property equals the given index, then its param with that
        // name. Buttons count from 0 and channel indices from 1, so button 1 (R) is channel 2 and
        // button 6 is channel 7.
        return TestDevice::findParam (TestDevice::findIndexed (outputs(), IDs::Channel, index), name);
    }
    void set (int index, const juce::String& name, bool on)
    {
        // There is no undo manager. The first test reads the button state straight after this
        // call, so the buttons see the change before set returns.
        param (index, name).setProperty (IDs::value, on, nullptr);
    }
    bool get (int index, const juce::String& name) const { return (bool) param (index, name)[IDs::value]; }
    // No bounds check is made, so n must be below the number of buttons. The flagship device gives
    // 16, as the loops in the tests show.
    RoomOutputButton& button (int n) { return *room.getOutputButtons()[(size_t) n]; }

    /** A click as JUCE delivers it: the modifiers first, then the click handler. */
    void click (int n, juce::ModifierKeys modifiers)
    {
        // This follows JUCE's order, clicked (modifiers) before onClick, so whatever the override
        // takes from the modifiers is in place when the handler runs.
        button (n).clicked (modifiers);

        // onClick may be empty. Calling an empty std::function throws, hence the check.
        if (button (n).onClick)
            button (n).onClick();
    }

    // Members are built in declaration order and destroyed in reverse. The theme is therefore in
    // force while the room is built, and it outlives the room.
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice device;
    // The room is initialised from uiState, which must already hold the tree. This works because
    // uiState is declared above room, whatever the order of the initialiser list.
    juce::ValueTree uiState;
    RoomPanel room;
};

// For all eight combinations, the static mapping and a button bound to live params must give the
// same state code.
TEST (RoomOutputButton, StateCodeFollowsSelectionMuteAndSolo)
{
    struct Case
    {
        bool selected, muted, soloed;
        State expected;
    };

    // Without a selection, mute wins over solo (muted and soloed gives muted). With a selection,
    // solo wins (all three set gives selectedSoloed).
    const Case cases[] = {
        {false, false, false, State::normal},       {false, false, true, State::soloed},
        {false, true, false, State::muted},         {false, true, true, State::muted},
        {true, false, false, State::selected},      {true, true, false, State::selectedMuted},
        {true, false, true, State::selectedSoloed}, {true, true, true, State::selectedSoloed},
    };

    // One fixture serves every case. Each case rewrites both params and the toggle, so nothing
    // carries over from the case before.
    RoomFixture f;

    for (const auto& c : cases)
    {
        // The trace reads selected, muted, soloed as digits. For example, "011" is an unselected
        // output that is both muted and soloed.
        SCOPED_TRACE (juce::String ((int) c.selected) + juce::String ((int) c.muted) + juce::String ((int) c.soloed));
        EXPECT_EQ (RoomOutputButton::getButtonStateFromProperties (c.selected, c.muted, c.soloed), c.expected);

        // The same code through the params and the selection of a bound button (R).
        f.set (2, "Mute", c.muted);
        f.set (2, "Solo", c.soloed);
        // dontSendNotification changes the selection without running click handlers, so only the
        // state code can change.
        f.button (1).setToggleState (c.selected, juce::dontSendNotification);
        EXPECT_EQ (f.button (1).getRoomButtonState(), c.expected);
        EXPECT_EQ (f.button (1).getMutedState(), c.muted);
        EXPECT_EQ (f.button (1).getSoloedState(), c.soloed);
    }
}

// A click on R (button 1, channel 2) under every modifier, in both modes. C (channel 3) shows
// whether a clear-all reached other outputs.
TEST (RoomOutputButton, ClicksMuteSoloAndClearByModifierAndMode)
{
    using MK = juce::ModifierKeys;
    // commandModifier is the platform's command key in JUCE, so the ctrl cases run the same on
    // each platform.
    const auto none = MK(), shift = MK (MK::shiftModifier), ctrl = MK (MK::commandModifier), alt = MK (MK::altModifier),
               altShift = MK (MK::altModifier | MK::shiftModifier);

    struct Case
    {
        const char* name;
        MK modifiers;
        bool setup, muted, soloed;             // R before the click
        bool rMuted, rSoloed, cMuted, cSoloed; // after it; C starts muted and soloed
        const char* announcement;
    };

    // In the table, plain clicks toggle R's mute and shift toggles its solo. Ctrl combinations
    // change nothing. Alt clears every mute when R shows muted and every solo when it shows
    // soloed. Alt+shift only clears solos, and only when R shows soloed. In setup mode no click
    // writes anything.
    const Case cases[] = {
        {"plain on normal", none, false, false, false, true, false, true, true, ""},
        {"plain on muted", none, false, true, false, false, false, true, true, ""},
        {"plain on soloed", none, false, false, true, true, true, true, true, ""},
        {"plain on muted+soloed", none, false, true, true, false, true, true, true, ""},
        {"shift on normal", shift, false, false, false, false, true, true, true, ""},
        {"shift on muted", shift, false, true, false, true, true, true, true, ""},
        {"shift on soloed", shift, false, false, true, false, false, true, true, ""},
        {"ctrl on normal", ctrl, false, false, false, false, false, true, true, ""},
        {"ctrl+shift on muted", MK (MK::commandModifier | MK::shiftModifier), false, true, false, true, false, true,
         true, ""},
        {"ctrl+alt on muted", MK (MK::commandModifier | MK::altModifier), false, true, false, true, false, true, true,
         ""},
        {"alt on normal", alt, false, false, false, false, false, true, true, ""},
        {"alt on muted", alt, false, true, false, false, false, false, true, "All outputs unmuted"},
        {"alt on soloed", alt, false, false, true, false, false, true, false, "All outputs unsoloed"},
        // Shown as muted: every mute is cleared, after which it shows as soloed and every solo goes too.
        {"alt on muted+soloed", alt, false, true, true, false, false, false, false,
         "All outputs unmuted|All outputs unsoloed"},
        {"alt+shift on normal", altShift, false, false, false, false, false, true, true, ""},
        {"alt+shift on muted", altShift, false, true, false, true, false, true, true, ""},
        {"alt+shift on soloed", altShift, false, false, true, false, false, true, false, "All outputs unsoloed"},
        {"alt+shift on muted+soloed", altShift, false, true, true, true, true, true, true, ""},
        {"setup: plain", none, true, false, false, false, false, true, true, ""},
        {"setup: shift", shift, true, true, false, true, false, true, true, ""},
        {"setup: alt", alt, true, true, true, true, true, true, true, ""},
    };

    // A fresh fixture and sink per case keep params and announcements from leaking between cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RoomFixture f;
        Announcements announced;
        f.set (2, "Mute", c.muted);
        f.set (2, "Solo", c.soloed);
        // C starts muted and soloed in every case, so its columns stay true unless a clear-all
        // ran.
        f.set (3, "Mute", true);
        f.set (3, "Solo", true);
        // The mode is set before the click. In setup mode a click selects instead of muting, as
        // the setup test below shows.
        f.room.setupPanelVisiblityChange (c.setup);

        f.click (1, c.modifiers);

        EXPECT_EQ (f.get (2, "Mute"), c.rMuted);
        EXPECT_EQ (f.get (2, "Solo"), c.rSoloed);
        EXPECT_EQ (f.get (3, "Mute"), c.cMuted);
        EXPECT_EQ (f.get (3, "Solo"), c.cSoloed);
        // Channel 1 is button 0 (L). No case may touch it, whatever the modifiers.
        EXPECT_FALSE (f.get (1, "Mute") || f.get (1, "Solo")) << "L is never written";
        // Announcements are joined with "|" so a sequence compares as one string. When nothing is
        // announced, it compares as the empty string.
        EXPECT_EQ (announced.spoken.joinIntoString ("|"), juce::String (c.announcement));
        // The mirrors already hold what was written.
        EXPECT_EQ (f.button (1).getMutedState(), c.rMuted);
        EXPECT_EQ (f.button (1).getSoloedState(), c.rSoloed);
    }
}

// Soloing one output marks every other button as muted by solo. The clear-solo button is shown
// only while some solo is on.
TEST (RoomPanel, SoloMarksTheOthersAndTheClearButtonsFollow)
{
    RoomFixture f;
    Announcements announced;
    // Builds one 0 or 1 per button, in button order, giving a 16-character string.
    const auto mutedBySolo = [&]
    {
        juce::String flags;

        for (auto& button : f.room.getOutputButtons())
            flags << (button->mutedBySolo ? "1" : "0");

        return flags;
    };

    EXPECT_EQ (mutedBySolo(), "0000000000000000");
    // Button 4 is channel 5, which is why the pump below waits on channel 5's Solo.
    f.click (4, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)); // solo LS
    // Only the soloed button itself, position 4, reads 0.
    EXPECT_EQ (mutedBySolo(), "1111011111111111");
    EXPECT_TRUE (f.room.getClearSoloButton().isVisible());
    EXPECT_FALSE (f.room.getClearMuteButton().isVisible());

    // The param is written directly, not through a click, and the marks still follow. Channel 7 is
    // button 6, so position 6 also turns to 0.
    f.set (7, "Solo", true); // a second solo, from the device
    EXPECT_EQ (mutedBySolo(), "1111010111111111");

    // JUCE's triggerClick delivers the click through the message queue, so the clear only happens
    // once messages are pumped.
    f.room.getClearSoloButton().triggerClick();
    // This is an ASSERT because, if the clear never arrives, every check after it would be
    // meaningless.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !f.get (5, "Solo"); }));
    EXPECT_FALSE (f.get (5, "Solo") || f.get (7, "Solo"));
    EXPECT_EQ (mutedBySolo(), "0000000000000000");
    // The clear-solo button hides once no solo is left. The clear-mute button was never shown,
    // because no mute was set.
    EXPECT_FALSE (f.room.getClearSoloButton().isVisible());
    EXPECT_EQ (announced.spoken, juce::StringArray ("All outputs unsoloed"));

    // The clear buttons announce even with nothing to clear.
    f.room.unmuteAllButtons();
    // Announcements accumulate across calls, so the unmute text follows the earlier one.
    EXPECT_EQ (announced.spoken.joinIntoString ("|"), "All outputs unsoloed|All outputs unmuted");
}

// In setup mode a click writes the group and then the index into the UI tree, each once, and the
// panel calls back once.
TEST (RoomPanel, SetupModeSelectsGroupBeforeIndexWithOneCallback)
{
    RoomFixture f;
    juce::StringArray writes, callbacks;

    // Records every property write on the UI tree as "id=value", in the order the writes happen.
    struct Recorder : juce::ValueTree::Listener
    {
        explicit Recorder (juce::StringArray& w)
            : written (w)
        {
        }
        // The value is read from the tree at notification time, so it is the value just written.
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override
        {
            written.add (id.toString() + "=" + tree[id].toString());
        }
        juce::StringArray& written;
    } recorder (writes);

    // The listener is added after the fixture is built, so the selection written during
    // construction is not recorded.
    f.uiState.addListener (&recorder);
    // The callback receives the one-based output index and its group.
    f.room.onOutputSelected = [&] (int index, int group)
    { callbacks.add (juce::String (index) + "/" + juce::String (group)); };

    f.click (6, {}); // outside setup mode a click mutes output 7 and selects nothing
    EXPECT_TRUE (writes.isEmpty());
    EXPECT_TRUE (callbacks.isEmpty());
    EXPECT_TRUE (f.get (7, "Mute"));
    // The mute is undone so the check after the setup click starts from clear params.
    f.set (7, "Mute", false);

    f.room.setupPanelVisiblityChange (true);
    // Entering setup mode shows the halo on the output already selected. That is output 1 (button
    // 0), the default when nothing was stored.
    EXPECT_TRUE (f.button (0).shouldPaintHalo());
    // The group is read before the click so the expected writes can be built from it.
    const auto group = (int) f.button (6).getGroupId();
    // Shift does not solo in setup mode. The click only selects.
    f.click (6, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));

    // The group is written before the index, with no other write in between.
    EXPECT_EQ (writes, juce::StringArray ("OutputGroupSelected=" + juce::String (group), "OutputSelected=7"));
    EXPECT_EQ (callbacks, juce::StringArray ("7/" + juce::String (group)));
    EXPECT_FALSE (f.get (7, "Mute") || f.get (7, "Solo"));

    // Selection is exclusive. Button 0's earlier selection and halo are gone, and only button 6 is
    // selected.
    for (int n = 0; n < 16; ++n)
    {
        EXPECT_EQ (f.button (n).getSelectedState(), n == 6) << n;
        EXPECT_EQ (f.button (n).getRoomButtonState(), n == 6 ? State::selected : State::normal) << n;
        EXPECT_EQ (f.button (n).shouldPaintHalo(), n == 6) << n;
        EXPECT_TRUE (f.button (n).getIsSetupPanelVisible());
    }

    // Leaving setup mode takes the halo off even the selected button.
    f.room.setupPanelVisiblityChange (false);
    EXPECT_FALSE (f.button (6).shouldPaintHalo());
    // The recorder is destroyed before f, whose tree would otherwise keep a pointer to a dead
    // listener.
    f.uiState.removeListener (&recorder);
}

// Building a fixture resolves the stored selection and writes it back. Rebinding selects again.
TEST (RoomPanel, StoredSelectionDefaultsAndResets)
{
    struct Case
    {
        const char* name;
        juce::var stored; // void: absent
        int expectedSelected, expectedGroup;
    };

    // Only a stored number that names an existing output survives; the group then stays at the
    // stored 1. An absent value, 0, 99, text or a negative number gives output 1 in group 4.
    const Case cases[] = {
        {"absent", {}, 1, 4},  {"zero", 0, 1, 4},      {"past the end", 99, 1, 4},
        {"text", "abc", 1, 4}, {"negative", -3, 1, 4}, {"output 5", 5, 5, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree ui (Window::IDs::MainWindow);

        // In the absent case neither property is stored, not even the group.
        if (!c.stored.isVoid())
            ui.setProperty (UI::IDs::OutputSelected, c.stored, nullptr)
                .setProperty (UI::IDs::OutputGroupSelected, 1, nullptr);

        juce::Array<int> selected;
        RoomFixture f (ui);
        // ui shares its data with the fixture's uiState, so the values the panel wrote back can be
        // read here.
        EXPECT_EQ ((int) ui[UI::IDs::OutputSelected], c.expectedSelected);
        EXPECT_EQ ((int) ui[UI::IDs::OutputGroupSelected], c.expectedGroup);
        // OutputTypeSelected comes out as 4 in every case, even when nothing was stored.
        EXPECT_EQ ((int) ui[UI::IDs::OutputTypeSelected], 4);
        // expectedSelected counts from 1 and buttons from 0.
        EXPECT_TRUE (f.button (c.expectedSelected - 1).getSelectedState());

        // Each rebuild selects again and calls back once.
        f.room.onOutputSelected = [&] (int index, int) { selected.add (index); };
        // A second setModel with the same section rebuilds the buttons. It selects the resolved
        // output again and calls back exactly once.
        f.room.setModel (f.outputs(), f.device.getService());
        EXPECT_EQ (selected, juce::Array<int> (c.expectedSelected));
    }

    // The routing tab's invalid tree is never written; the first output is selected all the same.
    juce::ValueTree invalid;
    // The routing tab builds its room with an invalid tree and these other arguments.
    RoomPanel room (invalid, false, 35, 150);
    TestDevice device;
    int calls = 0;
    // Any call with an index other than 1 adds 100, so a total of 1 proves there was one call, for
    // output 1.
    room.onOutputSelected = [&] (int index, int) { calls += index == 1 ? 1 : 100; };
    room.setModel (device.getSection (IDs::Outputs), device.getService());
    // The panel never makes the invalid tree valid by writing into it.
    EXPECT_FALSE (invalid.isValid());
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (room.getOutputButtons()[0]->getSelectedState());
}

TEST (RoomPanel, BadOutputsNeverCrashOrWrite)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    // This is the on-colour the table below expects for the group values 9 and 5.
    const auto grey = juce::Colours::lightgrey.withAlpha (0.6f);
    // Void arguments leave the property out, so an absent outputId or group can be told apart from
    // a bad one.
    const auto channel = [] (juce::var index, juce::var outputId, juce::var group)
    {
        juce::ValueTree c (IDs::Channel);
        c.setProperty (IDs::name, "x" + index.toString(), nullptr).setProperty (IDs::index, index, nullptr);

        if (!outputId.isVoid())
            c.setProperty (IDs::outputId, outputId, nullptr);

        if (!group.isVoid())
            c.setProperty (IDs::groupIndex, group, nullptr);

        return c;
    };

    // Nine channels go in. By the notes beside them, the outputIds 0, 17, -1 and "text" are each
    // skipped, leaving five buttons.
    juce::ValueTree outputs (IDs::Outputs);
    outputs.appendChild (channel (3, {}, juce::Array<juce::var>()), nullptr);              // index used; [] is 0
    outputs.appendChild (channel (1, 0, 1), nullptr);                                      // skipped
    outputs.appendChild (channel (2, 17, 1), nullptr);                                     // skipped
    outputs.appendChild (channel (4, -1, 1), nullptr);                                     // skipped
    outputs.appendChild (channel (5, "text", 1), nullptr);                                 // "text" is 0: skipped
    outputs.appendChild (channel (6, 2, juce::Array<juce::var> (juce::var (9))), nullptr); // [9]: grey
    outputs.appendChild (channel (7, 2, 5), nullptr);                                      // same cell; 5: grey
    outputs.appendChild (channel (8, 9, "FRONT"), nullptr);                                // text is 0
    // Mute and Solo holding text, and a Solo param without value.
    auto texty = channel (9, 10, 3);
    texty.appendChild (
        juce::ValueTree (IDs::param).setProperty (IDs::name, "Mute", nullptr).setProperty (IDs::value, "yes", nullptr),
        nullptr);
    texty.appendChild (juce::ValueTree (IDs::param).setProperty (IDs::name, "Solo", nullptr), nullptr);
    outputs.appendChild (texty, nullptr);
    // A deep copy is taken before any panel exists, so the equivalence checks catch any write by
    // building, layout, mode switches or clicks.
    const auto before = outputs.createCopy();

    // Layout and drawing must cope with a normal size, a zero size and a size too small for the
    // grid.
    for (const auto size : {juce::Point<int> (1000, 600), juce::Point<int> (0, 0), juce::Point<int> (30, 30)})
    {
        SCOPED_TRACE (size.toString());
        RoomPanel room (juce::ValueTree (Window::IDs::MainWindow), true, -1, -1);
        room.setSize (size.x, size.y);
        // With no service at all, building and clicking must still not crash.
        room.setModel (outputs, nullptr);
        room.setupPanelVisiblityChange (true);
        room.setupPanelVisiblityChange (false);
        // Nine channels minus the four skipped gives five buttons.
        ASSERT_EQ (room.getOutputButtons().size(), 5u);

        // The tuples hold outputId, group and on-colour. Buttons keep the tree order of the
        // surviving channels 3, 6, 7, 8 and 9.
        const std::tuple<int, int, juce::Colour> expected[] = {{3, 0, juce::Colour (0xff7c63f7)},
                                                               {2, 9, grey},
                                                               {2, 5, grey},
                                                               {9, 0, juce::Colour (0xff7c63f7)},
                                                               {10, 3, juce::Colour (0xff00a177)}};

        for (size_t i = 0; i < 5; ++i)
        {
            auto& button = *room.getOutputButtons()[i];
            EXPECT_EQ (button.getOutputId(), std::get<0> (expected[i])) << i;
            EXPECT_EQ ((int) button.getGroupId(), std::get<1> (expected[i])) << i;
            EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), std::get<2> (expected[i])) << i;
        }

        // Both outputs numbered 2 stand in the same cell.
        EXPECT_EQ (room.getOutputButtons()[1]->getBounds(), room.getOutputButtons()[2]->getBounds());
        // "yes" counts as on; a Solo without value as off; clicks on params-less buttons write nothing.
        EXPECT_TRUE (room.getOutputButtons()[4]->getMutedState());
        EXPECT_FALSE (room.getOutputButtons()[4]->getSoloedState());

        // Nothing was written by building, laying out or switching modes; clicks on outputs
        // without params write nothing either.
        EXPECT_TRUE (outputs.isEquivalentTo (before));

        // Only the first four buttons are clicked. Channel 9 (button 4) has Mute and Solo params,
        // so a click there may write.
        for (int i = 0; i < 4; ++i)
            for (const auto modifiers : {juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier),
                                         juce::ModifierKeys (juce::ModifierKeys::altModifier)})
                room.getOutputButtons()[(size_t) i]->clicked (modifiers);

        EXPECT_TRUE (outputs.isEquivalentTo (before));

        // A zero-width panel is not rendered. The 30 × 30 one still must draw.
        if (size.x > 0)
        {
            EXPECT_TRUE (corvane::test::OffscreenRenderer::render (room).isValid());
        }
    }
}

TEST (RoomPanel, ColoursFollowTheTheme)
{
    struct Case
    {
        VEX::ThemeId theme;
        // The colours are kept as ARGB words so getARGB can be compared exactly.
        juce::uint32 setup, setupOn, setupText, setupTextOn, output, outputText;
    };

    const Case cases[] = {
        {VEX::ThemeId::dark, 0xff3c3c3b, VEX::white.getARGB(), VEX::white.getARGB(), VEX::black.getARGB(), 0xff343434,
         0xffffffff},
        {VEX::ThemeId::light, 0xff5c5c5b, 0xff000000, VEX::white.getARGB(), VEX::white.getARGB(), 0xffdadada,
         0xff4d4d4c},
    };

    // Checks the setup button's four colours and each output button's. The on-colour of an output
    // follows its group in either theme.
    const auto check = [] (RoomPanel& room, const Case& c)
    {
        EXPECT_EQ (room.setupButton.findColour (juce::TextButton::buttonColourId).getARGB(), c.setup);
        EXPECT_EQ (room.setupButton.findColour (juce::TextButton::buttonOnColourId).getARGB(), c.setupOn);
        EXPECT_EQ (room.setupButton.findColour (juce::TextButton::textColourOffId).getARGB(), c.setupText);
        EXPECT_EQ (room.setupButton.findColour (juce::TextButton::textColourOnId).getARGB(), c.setupTextOn);

        for (auto& button : room.getOutputButtons())
        {
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getARGB(), c.output);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId).getARGB(), c.outputText);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId).getARGB(), c.outputText);
            EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId),
                       VEX::getSpeakerGroupColour (button->getGroupId()));
        }
    };

    // One device serves both themes. Each case builds its own room from it.
    TestDevice device;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (corvane::test::ScopedTheme::getName (c.theme));
        // The theme is in force before the room is built, so the first check sees colours set at
        // construction.
        corvane::test::ScopedTheme theme (c.theme);
        RoomPanel room (juce::ValueTree (Window::IDs::MainWindow), true, -1, -1);
        room.setModel (device.getSection (IDs::Outputs), device.getService());
        check (room, c);

        // A theme switch recolours a room built under the other theme.
        const auto& other = c.theme == VEX::ThemeId::dark ? cases[1] : cases[0];
        // A nested ScopedTheme switches the theme for the rest of the iteration while the room
        // already exists.
        corvane::test::ScopedTheme switched (other.theme);
        // JUCE's sendLookAndFeelChange tells the room and its children that the look changed. The
        // room has to recolour then.
        room.sendLookAndFeelChange();
        check (room, other);
    }
}
// The panel keeps what it draws beneath the buttons as an image, and each button keeps its own:
// after the outputs change (the grid and the listener's head move, the panel keeps its size) and
// after a theme switch, the room draws exactly as a room newly built for the same state, on a
// display of either scale.
TEST (RoomPanel, DrawsAsANewPanelAfterItsOutputsOrThemeChanged)
{
    TestDevice device;
    // The two-output tree is a copy, so trimming it leaves the device's own section intact.
    auto twoOutputs = device.getSection (IDs::Outputs).createCopy();

    // Only the first two channels are kept.
    while (twoOutputs.getNumChildren() > 2)
        twoOutputs.removeChild (twoOutputs.getNumChildren() - 1, nullptr);

    for (const auto scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE (scale);
        // Builds a panel of the room's current size on the same outputs, under whatever theme is
        // in force. It renders both at the given scale and returns true when no pixel differs.
        const auto drawnAsNew = [&] (RoomPanel& room, const juce::ValueTree& outputs)
        {
            RoomPanel fresh (juce::ValueTree (Window::IDs::MainWindow), true, -1, -1);
            // The panel keeps its size when its outputs change, so the fresh one is sized from the
            // room.
            fresh.setSize (room.getWidth(), room.getHeight());
            fresh.setModel (outputs, device.getService());
            const auto image = corvane::test::OffscreenRenderer::render (room, scale);
            return !corvane::test::PixelProbe (image).differsFrom (
                corvane::test::OffscreenRenderer::render (fresh, scale));
        };

        corvane::test::ScopedTheme dark (VEX::ThemeId::dark);
        RoomPanel room (juce::ValueTree (Window::IDs::MainWindow), true, -1, -1);
        room.setSize (1000, 600);
        room.setModel (device.getSection (IDs::Outputs), device.getService());
        // This is an ASSERT because, if the first comparison fails, the later ones could not tell
        // a stale image from any other difference.
        ASSERT_TRUE (drawnAsNew (room, device.getSection (IDs::Outputs)));

        // The same room is rebound to two outputs at the same size. Its images must show the new
        // grid.
        room.setModel (twoOutputs, device.getService());
        EXPECT_TRUE (drawnAsNew (room, twoOutputs));

        // The light theme stays in force for the rest of the iteration, including the fresh panels
        // that drawnAsNew builds.
        corvane::test::ScopedTheme light (VEX::ThemeId::light);
        room.sendLookAndFeelChange();
        EXPECT_TRUE (drawnAsNew (room, twoOutputs));
    }
}
} // namespace
