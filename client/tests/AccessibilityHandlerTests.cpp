// The screen reader's view of the profile tiles, the room view's speaker buttons and the bound
// drop-downs.

#include "model/IDs.h"
#include "room/RoomOutputAccessibilityHandler.h"
#include "room/RoomOutputButton.h"
#include "room/RoomPanel.h"
#include "speakerprofiles/ProfileAccessibilityHandler.h"
#include "speakerprofiles/ProfileComponent.h"
#include "speakerprofiles/ProfilesPanel.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/MenuAutomation.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "widgets/ParameterComboBox.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;

struct RoomCase
{
    juce::String title;
    bool setupShown, selected, muted, soloed;
    juce::String expectedTitle;
};

// Each row builds its own panel and button, so no mute, solo, selection or setup state from an
// earlier row reaches the next.
TEST (RoomOutputAccessibility, TitleDescriptionAndHelpFollowTheButtonsState)
{
    // The rows expect "L" when the title is empty. ", selected" is added only while the setup
    // panel shows and the button is toggled on. A muted button reports ", muted" and not ",
    // soloed", even when solo is also on.
    const RoomCase cases[] = {
        {{}, true, true, true, false, "L, selected, muted"},
        {{}, false, false, false, true, "L, soloed"},
        {{}, false, true, false, false, "L"},
        {{}, false, false, true, true, "L, muted"},
        {{}, true, false, false, false, "L"},
        {"Left speaker", true, true, false, true, "Left speaker, selected, soloed"},
    };

    TestDevice device;
    // Output channel 1 of the test device; its mute and solo parameters are bound to the button
    // below.
    auto left = TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 1);
    auto mute = TestDevice::findParam (left, IDs::mute);
    auto solo = TestDevice::findParam (left, "Solo");
    // Both lookups must succeed before the loop, or every row would bind an invalid parameter.
    ASSERT_TRUE (mute.isValid() && solo.isValid());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedTitle + (c.setupShown ? " (setup)" : ""));
        RoomPanel room ({}, true, -1, -1);
        // Setup visibility is set on the panel before the button exists, and the button is given
        // that panel.
        room.setupPanelVisiblityChange (c.setupShown);
        RoomOutputButton button (&room, shared::OutputIds::FRONTS, 1, "L");
        // An empty title leaves the button's own name "L" as the spoken title.
        button.setTitle (c.title);
        button.setMuteParameter (mute, device.getService());
        button.setSoloParameter (solo, device.getService());
        // The values are written after the parameters are bound, so the handler has to see them
        // through the bound parameters and not through anything copied at binding.
        mute.setProperty (IDs::value, c.muted, nullptr);
        solo.setProperty (IDs::value, c.soloed, nullptr);
        // The selection is set without a notification, so no click runs while a row is set up.
        button.setToggleState (c.selected, juce::dontSendNotification);

        RoomOutputAccessibilityHandler handler (button);
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::button);
        EXPECT_EQ (handler.getTitle(), c.expectedTitle);
        // Description and help depend only on whether the setup panel shows, never on mute, solo
        // or selection.
        EXPECT_EQ (handler.getDescription(), c.setupShown ? "Select" : "Mute / Solo");
        EXPECT_EQ (handler.getHelp(),
                   c.setupShown ? "Select this button to show setup options for this output"
                                : "Select this button to toggle mute or SHIFT + ENTER to toggle solo for this output");
    }
}

TEST (RoomOutputAccessibility, PressAndToggleClickTheButton)
{
    RoomPanel room ({}, true, -1, -1);
    RoomOutputButton button (&room, shared::OutputIds::FRONTS, 1, "L");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // The handler comes from the button itself, so the test covers the actions the button wires
    // up.
    const auto handler = button.createAccessibilityHandler();

    // Each action must report that it was handled.
    for (const auto action : {juce::AccessibilityActionType::press, juce::AccessibilityActionType::toggle})
        EXPECT_TRUE (handler->getActions().invoke (action));

    // The clicks may arrive through the message loop, so the test pumps until both have landed,
    // one per action.
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return clicks == 2; }));
}

TEST (ProfileAccessibility, TheCurrentProfilesTileIsChecked)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice device;
    auto profiles = device.getSection (IDs::Profiles);
    // The current profile key is set before the panel is bound, so the tiles read it from the
    // start.
    TestDevice::findParam (profiles, IDs::currentProfileKey).setProperty (IDs::value, 2, nullptr);
    ProfilesPanel panel ({});
    panel.setModel (profiles, {}, device.getService(), {});
    juce::StringArray checked;

    // Every tile is a checkable radio button with the same help text, whether it is current or
    // not.
    for (const int index : {1, 2, 3})
    {
        auto* tile = panel.getTileWithKey (index);
        ASSERT_NE (tile, nullptr);
        ProfileAccessibilityHandler handler (*tile);
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::radioButton);
        EXPECT_EQ (handler.getHelp(),
                   "Select this profile, or use CTRL + ENTER to display options, or SHIFT + UP/DOWN to reorder");
        EXPECT_TRUE (handler.getCurrentState().isCheckable());

        if (handler.getCurrentState().isChecked())
            checked.add (juce::String (index));
    }

    // Exactly one tile, the one whose key matches the current profile, reads checked.
    EXPECT_EQ (checked, juce::StringArray{"2"});

    // A current profile that names no tile checks none.
    TestDevice::findParam (profiles, IDs::currentProfileKey).setProperty (IDs::value, 99, nullptr);
    // A handler built after the change reads the parameter as it is now; key 99 matches no tile,
    // so tile 2 drops its check.
    EXPECT_FALSE (ProfileAccessibilityHandler (*panel.getTileWithKey (2)).getCurrentState().isChecked());
}

TEST (ProfileAccessibility, PressAndToggleActLikeAPlainClickAndFocusTakesTheFocus)
{
    corvane::test::tolerateXErrors();
    ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice device;
    auto profiles = device.getSection (IDs::Profiles);
    auto current = TestDevice::findParam (profiles, IDs::currentProfileKey);
    // The test starts with profile 0 current, so tile 4 begins unchecked.
    current.setProperty (IDs::value, 0, nullptr);
    auto profile = TestDevice::findIndexed (profiles, IDs::Profile, 4);
    // Profile 4 is marked valid before the panel is bound; the test then requires a tile for key
    // 4.
    TestDevice::findParam (profile, IDs::ProfileValid).setProperty (IDs::value, 1, nullptr);
    ProfilesPanel panel ({});
    panel.setModel (profiles, {}, device.getService(), {});
    auto* tile = panel.getTileWithKey (4);
    ASSERT_NE (tile, nullptr);
    ProfileAccessibilityHandler handler (*tile);

    // Press and toggle each select the tile's profile, as a plain click does.
    for (const auto action : {juce::AccessibilityActionType::press, juce::AccessibilityActionType::toggle})
    {
        // The reset before each action means the second action has to make its own selection and
        // cannot ride on the first's.
        current.setProperty (IDs::value, 0, nullptr);
        EXPECT_FALSE (handler.getCurrentState().isChecked());
        EXPECT_TRUE (handler.getActions().invoke (action));
        // The value is checked with no pumping, so the action has to write the selection before it
        // returns.
        EXPECT_EQ (current[IDs::value], juce::var (4));
        EXPECT_TRUE (handler.getCurrentState().isChecked());
    }

    EXPECT_TRUE (handler.getActions().contains (juce::AccessibilityActionType::focus));

    // With ctrl the click opens the tile's menu and selects nothing.
    current.setProperty (IDs::value, 0, nullptr);
    // A ctrl click goes down the menu path and not the selection path.
    tile->triggerClick (juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (corvane::test::MenuAutomation::getItemTexts(),
               (juce::StringArray{"Rename", "Delete", "Duplicate", "Export"}));
    corvane::test::MenuAutomation::dismiss();
    // Posted messages are pumped after the dismissal, so a selection made later than the click
    // would still show up in the check below.
    EXPECT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_EQ (current[IDs::value], juce::var (0));
}

TEST (DropDownAccessibility, AMenuOpenedThroughAnActionReadsExpandedUntilItCloses)
{
    using corvane::test::MenuAutomation;
    corvane::test::tolerateXErrors();
    ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice device;
    auto clock = TestDevice::findParam (device.getSection (IDs::System), IDs::currentClockSource);
    // The clock source starts at 0, so choosing item 1 below has to change the written value.
    clock.setProperty (IDs::value, 0, nullptr);
    ParameterComboBox box (clock, device.getService());
    // At least two items are needed for item 1 to be a choice that differs from the start.
    ASSERT_GT (box.getNumItems(), 1);
    // The item text at index 1 is later compared with the text the box shows.
    const auto chosen = box.getItemText (1);

    // A screen reader reaches the box in its window, on the desktop.
    juce::Component window;
    window.setSize (200, 30);
    box.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (box);
    // The window goes on the desktop so the box has a peer and the menu can open from it.
    window.addToDesktop (0);
    auto* handler = box.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);

    // Closed by dismissing the menu, or by a choice, which is written as a click's would be.
    for (const auto action : {juce::AccessibilityActionType::press, juce::AccessibilityActionType::showMenu})
    {
        // Press is closed by dismissing the menu. ShowMenu is closed by choosing an item, so both
        // ways of closing must restore the collapsed state.
        const bool choose = action == juce::AccessibilityActionType::showMenu;
        SCOPED_TRACE (choose ? "showMenu, an item chosen" : "press, dismissed");
        // On the second pass this also checks that the first pass left the box collapsed.
        EXPECT_TRUE (handler->getCurrentState().isCollapsed());
        ASSERT_TRUE (handler->getActions().invoke (action));
        // The menu opens through the message loop, not within the invoke call.
        ASSERT_TRUE (corvane::test::pumpUntil ([] { return MenuAutomation::getOpenMenu() != nullptr; }));
        EXPECT_TRUE (handler->getCurrentState().isExpanded()) << "the open menu reads collapsed";
        EXPECT_FALSE (handler->getCurrentState().isCollapsed());

        if (choose)
            ASSERT_TRUE (MenuAutomation::chooseItem (chosen));
        else
            MenuAutomation::dismiss();

        ASSERT_TRUE (corvane::test::pumpUntil ([] { return MenuAutomation::getOpenMenu() == nullptr; }));
        // The collapsed state may lag behind the menu closing, so it is pumped for and not just
        // read.
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return handler->getCurrentState().isCollapsed(); }))
            << "the closed menu reads expanded";
        EXPECT_FALSE (handler->getCurrentState().isExpanded());
    }

    // The test expects the parameter to receive the chosen item's id less one. For example, an id
    // of 2 would be written as 1.
    const juce::var written (box.getItemId (1) - 1);
    // The write may be posted, so the test waits for it.
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return clock[IDs::value] == written; }));
    EXPECT_EQ (box.getText(), chosen);
}
} // namespace
