// The profile tiles: the bound name and renaming, the colour table in both themes, the context
// menu and its commands, the dialogs' guards, keyboard reordering, the badges; and the save
// button's command and animation.

#include "ProfilesPanelBench.h"
#include "accessibility/AccessibilityModelAnnouncer.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "testing/LogCapture.h"
#include "testing/gui/MenuAutomation.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/ScriptedAlertSource.h"
#include "testing/gui/ScriptedAnnouncementSink.h"
#include "testing/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::answerDialog;
using corvane::test::MenuAutomation;
using corvane::test::PixelProbe;
using corvane::test::ProfilesPanelBench;
using corvane::test::pumpUntil;
using corvane::test::ScopedTheme;

// Reads the name the bench's device stores for slot `key`, not what the tile shows, so the tests
// can compare the stored and the displayed name separately.
juce::String nameOf (ProfilesPanelBench& bench, int key)
{
    return bench.device.slotParam (key, IDs::ProfileName)[IDs::value].toString();
}

/** Renames through the label's editor as a user would: the text typed, then Return. */
void typeRename (ProfileComponent& tile, const juce::String& typed)
{
    // The helper goes through the label's own editor, so the rename takes the label's text-changed
    // path and not a setter. If no editor appears, the ASSERT returns from this helper only and
    // the calling test carries on.
    auto& label = tile.getNameLabel();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->clear();
    editor->insertTextAtCaret (typed);
    // Passing false keeps the typed text, so the label commits it and the tile writes the rename.
    label.hideEditor (false);
}

// Members are built in declaration order. The theme comes first, so the bench's tiles pick up its
// look and feel. `alerts` comes before `alertSource`, whose lambda reads it. The bench is
// destroyed first, before the alert source and the theme it uses.
class ProfileTile : public ::testing::Test
{
protected:
    ScopedTheme theme{VEX::ThemeId::dark};
    std::unique_ptr<AlertWindowManager> alerts = std::make_unique<AlertWindowManager>();
    // The lambda reads `alerts` at each call rather than capturing the pointer once.
    corvane::test::ScriptedAlertSource alertSource{[this] { return alerts.get(); }};
    ProfilesPanelBench bench;
};

TEST_F (ProfileTile, NameVisibilityAndRenaming)
{
    // Slot 0 holds a named profile. Slot 3 is unused in the bench's device, so its tile starts
    // hidden.
    auto* room = bench.tile (0);
    auto* unused = bench.tile (3);
    EXPECT_EQ (room->getProfileName(), "ROOM A");
    EXPECT_EQ (room->getTitle(), "ROOM A");
    EXPECT_FALSE (unused->isVisible());
    EXPECT_FALSE (unused->isInUse());

    // A lower-case name from the device is shown upper-cased.
    bench.device.slotParam (1, IDs::ProfileName).setProperty (IDs::value, "lower case", nullptr);
    EXPECT_EQ (bench.tile (1)->getProfileName(), "LOWER CASE");

    // Typed lower case is written upper case, filtered to the name's characters; an empty edit
    // writes nothing and shows the stored name again.
    typeRename (*room, "studio c!");
    EXPECT_EQ (nameOf (bench, 0), "STUDIO C");
    EXPECT_EQ (room->getProfileName(), "STUDIO C");
    typeRename (*room, {});
    EXPECT_EQ (nameOf (bench, 0), "STUDIO C");
    EXPECT_EQ (room->getProfileName(), "STUDIO C");

    // A slot that turns used shows itself and takes the name the panel is waiting to give.
    bench.device.setSlot (3, "FROM DEVICE", 1);
    EXPECT_TRUE (unused->isVisible());
    EXPECT_EQ (unused->getProfileName(), "FROM DEVICE");
    // The name arrived from the device, so the tile writes nothing back and sends no command.
    EXPECT_TRUE (bench.device.getCommands().empty());
}

TEST_F (ProfileTile, MenuItemsAndTheirCommands)
{
    auto* tile = bench.tile (2);
    corvane::test::LogCapture log;

    // Each case gives the click's modifiers, the panel's profListFull flag, the menu's items in
    // order, and whether Duplicate is enabled.
    struct Case
    {
        const char* what;
        juce::ModifierKeys modifiers;
        bool full;
        juce::StringArray items;
        bool duplicateEnabled;
    };

    // Across the cases, only ctrl together with the right button adds "Read data". Ctrl with the
    // left button gives the plain menu.
    const auto ctrlRight =
        juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier);
    const Case cases[] = {
        {"right button",
         juce::ModifierKeys::rightButtonModifier,
         false,
         {"Rename", "Delete", "Duplicate", "Export"},
         true},
        {"ctrl and the right button", ctrlRight, false, {"Rename", "Delete", "Duplicate", "Export", "Read data"}, true},
        {"ctrl and the left button",
         juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier),
         false,
         {"Rename", "Delete", "Duplicate", "Export"},
         true},
        {"list full",
         juce::ModifierKeys::rightButtonModifier,
         true,
         {"Rename", "Delete", "Duplicate", "Export"},
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The flag lives on the panel's UI state tree; when it is true, Duplicate is shown but
        // disabled.
        bench.uiState.setProperty ("profListFull", c.full, nullptr);
        tile->triggerRightClick (c.modifiers);
        EXPECT_EQ (MenuAutomation::getItemTexts(), c.items);
        EXPECT_EQ (MenuAutomation::isItemEnabled ("Duplicate"), c.duplicateEnabled);
        // Dismissing the menu and then running what it posted lets one menu close fully before the
        // next case opens another.
        MenuAutomation::dismiss();
        ASSERT_TRUE (corvane::test::pumpPosted (3));
    }

    // The flag is cleared so that Duplicate can be chosen below.
    bench.uiState.setProperty ("profListFull", false, nullptr);
    int chosen = 0;
    tile->onMenuResult = [&] (int) { ++chosen; };

    // Menu results arrive asynchronously. `choose` notes the count, opens the menu, picks the
    // item, and pumps until `onMenuResult` has run once more. A failed ASSERT inside it leaves
    // only the lambda.
    const auto choose = [&] (const juce::String& item, juce::ModifierKeys modifiers)
    {
        const auto before = chosen;
        tile->triggerRightClick (modifiers);
        ASSERT_TRUE (MenuAutomation::chooseItem (item)) << item;
        ASSERT_TRUE (pumpUntil ([&] { return chosen > before; }));
    };

    choose ("Duplicate", juce::ModifierKeys::rightButtonModifier);
    choose ("Read data", ctrlRight);
    choose ("Export", juce::ModifierKeys::rightButtonModifier);
    // Export shows up only in the log. The commands checked below come from Duplicate (7) and Read
    // data (12), each with the tile's key 2.
    EXPECT_TRUE (log.hasLine ("Exporting profile 2")) << log.all();

    choose ("Delete", juce::ModifierKeys::rightButtonModifier);
    // Delete does not send at once; it opens a confirmation first.
    auto* confirm = AlertAutomation::waitForAlert();
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (confirm->getName(), "CONFIRM");
    ASSERT_NE (dynamic_cast<VexaAlertWindow*> (confirm), nullptr);
    EXPECT_EQ (dynamic_cast<VexaAlertWindow*> (confirm)->messageText,
               "Once completed this operation cannot be undone. Are you sure you want to delete 'NEARFIELD' ?");
    EXPECT_EQ (bench.device.commandTexts(), (juce::StringArray{"7 2", "12 2"})) << "nothing deleted before CONFIRM";
    ASSERT_TRUE (answerDialog ("CONFIRM"));
    // Only after CONFIRM does the delete command "6 2" follow, for key 2.
    EXPECT_EQ (bench.device.commandTexts(), (juce::StringArray{"7 2", "12 2", "6 2"}));

    // The device empties the slot: its tile goes.
    ASSERT_TRUE (pumpUntil ([&] { return !tile->isVisible(); }));

    // "Rename" opens the name's editor.
    choose ("Rename", juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (tile->getNameLabel().isBeingEdited());
    // Passing true discards the edit, so no rename is written after the test.
    tile->getNameLabel().hideEditor (true);
}

TEST_F (ProfileTile, GuardsOfTheMenuAndTheDialogs)
{
    corvane::test::LogCapture log;

    // Without an alert service nothing is deleted.
    {
        // A source that returns null stands for having no alert service; it is limited to this
        // block.
        corvane::test::ScriptedAlertSource none{[] { return nullptr; }};
        int chosen = 0;
        bench.tile (1)->onMenuResult = [&] (int) { ++chosen; };
        bench.tile (1)->triggerRightClick (juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (MenuAutomation::chooseItem ("Delete"));
        ASSERT_TRUE (pumpUntil ([&] { return chosen == 1; }));
        // The choice still reaches `onMenuResult`, but the delete is only logged, with no command
        // sent.
        EXPECT_TRUE (log.contains ("Delete of profile 1 not confirmed")) << log.all();

        // An invalid tile cannot ask, so its click does nothing.
        bench.tile (4)->triggerClick ({});
        // Any alert still being built is given time to appear before the check that none exists.
        ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
        EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
    }

    // A menu answered after a device update rebuilt the tiles does nothing.
    bench.tile (1)->triggerRightClick (juce::ModifierKeys::rightButtonModifier);
    // Rebinding rebuilds the tiles while the menu from the old tile is still open, so the later
    // choice belongs to a tile that is no longer bound.
    bench.bind();
    ASSERT_TRUE (MenuAutomation::chooseItem ("Duplicate"));
    ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());

    // The same for a confirmation still open.
    bench.tile (1)->triggerRightClick (juce::ModifierKeys::rightButtonModifier);
    int chosen = 0;
    bench.tile (1)->onMenuResult = [&] (int) { ++chosen; };
    ASSERT_TRUE (MenuAutomation::chooseItem ("Delete"));
    ASSERT_TRUE (pumpUntil ([&] { return chosen == 1; }));
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    // The rebind comes between opening the confirmation and answering it. The empty command list
    // checked further down covers both this answer and the stale Duplicate.
    bench.bind();
    ASSERT_TRUE (answerDialog ("CONFIRM"));

    // A press that opens the menu never selects, with either button; the release of a ctrl
    // right-click opens no second menu.
    const auto openMenus = []
    {
        int count = 0;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (juce::Desktop::getInstance().getComponent (i)->getName() == "menu")
                ++count;

        return count;
    };

    for (const auto modifiers :
         {juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
          juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier),
          juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier)})
    {
        auto* tile = bench.tile (2);
        // Press and release happen at the same point with the same modifiers held, a full click.
        // Each of the three combinations must open exactly one menu.
        tile->mouseDown (corvane::test::makeMouseEvent (*tile, {10, 10}, modifiers));
        tile->mouseUp (corvane::test::makeMouseEvent (*tile, {10, 10}, modifiers));
        EXPECT_EQ (openMenus(), 1) << modifiers.getRawFlags();
        EXPECT_EQ (MenuAutomation::getItemTexts().contains ("Read data"),
                   modifiers.isCtrlDown() && modifiers.isRightButtonDown());
        MenuAutomation::dismiss();
        ASSERT_TRUE (corvane::test::pumpPosted (3));
        // The current profile stays 0: the click that opened a menu on tile 2 did not select it.
        EXPECT_EQ (bench.current(), juce::var (0));
    }

    // No guard case above sent any command, whether a stale menu, a stale confirmation or a
    // menu-opening click.
    EXPECT_TRUE (bench.device.getCommands().empty()) << bench.device.commandTexts().joinIntoString (", ");

    // An invalid tile asks first: CANCEL keeps the profile, CONTINUE selects it.
    for (const auto& [button, expected] : {std::pair<const char*, int>{"CANCEL", 0}, {"CONTINUE", 4}})
    {
        bench.tile (4)->triggerClick ({});
        auto* warning = AlertAutomation::waitForAlert();
        ASSERT_NE (warning, nullptr);
        EXPECT_EQ (warning->getName(), "Warning");
        EXPECT_EQ (bench.current(), juce::var (0));
        ASSERT_TRUE (answerDialog (button));
        EXPECT_EQ (bench.current(), juce::var (expected)) << button;
    }
}

TEST_F (ProfileTile, KeyboardClicksAndReorders)
{
    juce::StringArray announcements;
    // The sink collects the text of each accessibility announcement the tiles make.
    corvane::test::ScriptedAnnouncementSink sink ([&] (const juce::String& text, auto) { announcements.add (text); });

    const auto shift = juce::ModifierKeys::shiftModifier;
    // Only Shift with an arrow reorders; the plain Down at the next step is refused.
    const juce::KeyPress up (juce::KeyPress::upKey, shift, 0), down (juce::KeyPress::downKey, shift, 0);

    // Shift+Up at position 0 and Shift+Down onto the invalid tile at 4 do nothing.
    EXPECT_FALSE (bench.tile (0)->keyPressed (up));
    bench.device.setSlot (3, "D", 0); // position 3 now holds an invalid profile
    EXPECT_FALSE (bench.tile (2)->keyPressed (down));
    EXPECT_FALSE (bench.tile (0)->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // None of the refused moves announced anything.
    EXPECT_TRUE (announcements.isEmpty());

    // Otherwise the position is written and announced.
    EXPECT_TRUE (bench.tile (2)->keyPressed (up));
    EXPECT_EQ ((int) bench.device.slotParam (2, IDs::ProfileIndex)[IDs::value], 1);
    EXPECT_TRUE (bench.tile (1)->keyPressed (down));
    EXPECT_EQ ((int) bench.device.slotParam (1, IDs::ProfileIndex)[IDs::value], 2);
    EXPECT_EQ (announcements, (juce::StringArray{"Profile moved to position 2", "Profile moved to position 3"}));

    // Return clicks.
    EXPECT_TRUE (bench.tile (5)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Return on tile 5 selects it, as a click would.
    EXPECT_EQ (bench.current(), juce::var (5));
}

/** The tile's colours and badge in one theme. */
class ProfileTileLook : public ::testing::TestWithParam<VEX::ThemeId>
{
};

TEST_P (ProfileTileLook, ColourTableAndBadges)
{
    ScopedTheme theme (GetParam());
    auto& lf = theme.getLookAndFeel();
    ProfilesPanelBench bench;
    const auto background = lf.findColour (juce::ResizableWindow::backgroundColourId);
    // Maps a table colour to what the legibility rule makes of it against the window background; a
    // colour already readable is returned unchanged, as checked further down.
    const auto legible = [&] (juce::Colour c) { return ColourContrast::readableOn (c, background); };

    struct Case
    {
        const char* what;
        int key;
        juce::Colour table; // the table's colour, before the legibility rule
        bool isActive;
    };

    // Key 4 is the invalid slot. Its table colour is red when active and dark red when inactive.
    const Case cases[] = {{"active", 0, lf.findColour (VEX::profileActiveTextColourId), true},
                          {"inactive", 1, lf.findColour (VEX::profileTextColourId), false},
                          {"invalid inactive", 4, juce::Colours::darkred, false},
                          {"invalid active", 4, juce::Colours::red, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Any key other than `c.key` makes the tested tile inactive; 99 serves as such a key.
        bench.device.param (IDs::currentProfileKey).setProperty (IDs::value, c.isActive ? c.key : 99, nullptr);
        auto* tile = bench.tile (c.key);
        const auto normal = tile->getNameColour();
        EXPECT_EQ (normal, legible (c.table));
        EXPECT_GE (ColourContrast::ratio (normal, background), ColourContrast::legible);

        // The hover shift: darker for the active name, brighter for the others, unless that
        // leaves the name illegible.
        const auto shifted = c.isActive ? normal.darker (0.5f) : normal.brighter (0.5f);
        tile->mouseEnter (corvane::test::makeMouseEvent (*tile, {5, 5}));
        const auto hovered = tile->getNameColour();
        EXPECT_NE (hovered, normal);
        EXPECT_GE (ColourContrast::ratio (hovered, background), ColourContrast::legible);

        // The exact shift is expected only when the shifted colour is itself legible. Otherwise
        // the hover colour must only differ from the normal one and stay legible.
        if (ColourContrast::ratio (shifted, background) >= ColourContrast::legible)
        {
            EXPECT_EQ (hovered, shifted);
        }

        tile->mouseExit (corvane::test::makeMouseEvent (*tile, {5, 5}));
        EXPECT_EQ (tile->getNameColour(), normal);
    }

    // Where the table is legible it holds as it stands.
    if (GetParam() == VEX::ThemeId::dark)
        EXPECT_EQ (legible (lf.findColour (VEX::profileActiveTextColourId)), juce::Colours::white);
    else
        EXPECT_EQ (legible (juce::Colours::darkred), juce::Colours::darkred);

    // Badges 1 to 4 in the panel background colour, only for positions 0 to 3.
    for (const auto& [key, badge] : {std::pair<int, bool>{0, true}, {2, true}, {5, false}})
    {
        auto* tile = bench.tile (key);
        const PixelProbe probe (corvane::test::OffscreenRenderer::render (*tile));
        const auto inBadge = probe.at (tile->getWidth() - 12, 3);
        EXPECT_EQ (PixelProbe::isClose (inBadge, lf.findColour (VEX::panelBackgroundColourId)), badge)
            << key << " " << inBadge.toDisplayString (true);
    }
}

// The name generator turns each theme into the test's suffix, so failures name the theme.
INSTANTIATE_TEST_SUITE_P (Themes, ProfileTileLook, ::testing::Values (VEX::ThemeId::dark, VEX::ThemeId::light),
                          [] (const auto& theme) { return ScopedTheme::getName (theme.param).toStdString(); });

TEST (ProfileSaveButton, OneSavePerClickAndTheAnimation)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    corvane::test::RecordingCommandSender sender;
    ProfileSaveButton button (sender.getSender());
    // A small button is enough, since only its command and animation states are checked.
    button.setSize (12, 25);

    button.setVisibility (true);
    EXPECT_TRUE (button.isVisible());

    // Clicked once, then the edits go while the animation runs: it stays until the end.
    button.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return !sender.getCommands().empty(); }));
    ASSERT_EQ (sender.getCommands().size(), 1u);
    EXPECT_EQ (sender.getCommands()[0].id, 4);
    EXPECT_EQ (sender.getCommands()[0].argument, juce::var (0));
    // Hiding the button during the animation is deferred: it stays visible until the animation
    // ends.
    button.setVisibility (false);
    EXPECT_TRUE (button.isVisible());

    // Records each new animation state while pumping, up to 30 s. The expected run is 0, 1, 2,
    // then back to 0, after which the deferred hide takes effect.
    std::vector<int> states{button.getAnimationState()};
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            if (states.back() != button.getAnimationState())
                states.push_back (button.getAnimationState());

            return !button.isAnimating();
        },
        30000));
    EXPECT_EQ (states, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_FALSE (button.isVisible());
    EXPECT_EQ (sender.getCommands().size(), 1u);

    // The animation alone sends nothing.
    button.startAnimation();
    EXPECT_TRUE (button.isAnimating());
    EXPECT_TRUE (pumpUntil ([&] { return button.getAnimationState() == 1; }, 10000));
    EXPECT_EQ (sender.getCommands().size(), 1u);
}

TEST (ProfileSaveButton, IconColours)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        ScopedTheme theme (themeId);
        ProfileSaveButton button ({});
        button.setSize (24, 24);

        // Drawn highlighted, more than 10 pixels must lie within a tolerance of 8 of the active
        // text colour.
        const PixelProbe lit (corvane::test::OffscreenRenderer::render (
            24, 24, 1.0f, [&] (juce::Graphics& g) { button.paintButton (g, true, false); }));
        EXPECT_GT (lit.count (theme.getLookAndFeel().findColour (VEX::profileActiveTextColourId), 8), 10)
            << ScopedTheme::getName (themeId);

        // Idle, the grey icon reads on the window's background beneath the tile.
        const auto background = theme.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        const PixelProbe idle (corvane::test::OffscreenRenderer::render (24, 24, 1.0f,
                                                                         [&] (juce::Graphics& g)
                                                                         {
                                                                             g.fillAll (background);
                                                                             button.paintButton (g, false, false);
                                                                         }));
        int legible = 0;

        // Counts the pixels whose contrast with the background reaches 4.5:1, the usual threshold
        // for normal text; more than 10 must reach it in each theme.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                legible += PixelProbe::contrastRatio (idle.at (x, y), background) >= 4.5 ? 1 : 0;

        EXPECT_GT (legible, 10) << ScopedTheme::getName (themeId);
    }
}
} // namespace
