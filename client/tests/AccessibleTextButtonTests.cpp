// Keys and screen-reader view of the accessible text button.

#include "testing/MessagePump.h"
#include "widgets/AccessibleTextButton.h"

#include <gtest/gtest.h>

namespace
{
// One key case: the key pressed, whether the button is enabled, and whether keyPressed should
// claim the key and one click should follow.
struct KeyCase
{
    juce::KeyPress key;
    bool enabled;
    bool used;
};

TEST (AccessibleTextButton, ReturnAndSpaceClickWhileEnabled)
{
    // Only a plain Return or Space on an enabled button is used. A modifier, any other key, or a
    // disabled button leaves the key unclaimed.
    const KeyCase cases[] = {
        {juce::KeyPress (juce::KeyPress::returnKey), true, true},
        {juce::KeyPress (juce::KeyPress::spaceKey), true, true},
        {juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), true, false},
        {juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0), true, false},
        {juce::KeyPress ('a'), true, false},
        {juce::KeyPress (juce::KeyPress::escapeKey), true, false},
        {juce::KeyPress (juce::KeyPress::returnKey), false, false},
        {juce::KeyPress (juce::KeyPress::spaceKey), false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription().toStdString() + (c.enabled ? " enabled" : " disabled"));
        AccessibleTextButton button ("SPEAKERS");
        int clicks = 0;
        button.onClick = [&] { ++clicks; };
        button.setEnabled (c.enabled);

        // The return value says whether the key was consumed; it is checked apart from the click
        // that follows.
        EXPECT_EQ (button.keyPressed (c.key), c.used);

        // A used key waits for its click. An unused one pumps two rounds of posted messages, by
        // which a stray click would have arrived.
        if (c.used)
            EXPECT_TRUE (corvane::test::pumpUntil ([&] { return clicks == 1; }));
        else
            EXPECT_TRUE (corvane::test::pumpPosted (2)); // a click would be delivered by now

        // The exact count checks that a used key clicks once, not twice.
        EXPECT_EQ (clicks, c.used ? 1 : 0);
    }
}

TEST (AccessibleTextButton, RoleByRadioGroup)
{
    AccessibleTextButton plain ("SYSTEM");
    EXPECT_EQ (plain.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);

    AccessibleTextButton radio ("SPEAKERS");
    // A nonzero radio group id is all that changes the role to radioButton.
    radio.setRadioGroupId (1);
    EXPECT_EQ (radio.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::radioButton);
}

TEST (AccessibleTextButton, ToggleLikeButtonsReportTheirState)
{
    // Three separate ways to make a button toggle-like, each enough on its own, plus a control
    // case with none of them.
    enum class How
    {
        notToggle,
        flag,
        toggleable,
        clickingToggles
    };

    for (const auto how : {How::notToggle, How::flag, How::toggleable, How::clickingToggles})
    {
        SCOPED_TRACE ((int) how);
        AccessibleTextButton button ("BYPASS");
        // Each pass turns on at most one of the three settings.
        button.accessibleToggle = how == How::flag;
        button.setToggleable (how == How::toggleable);
        button.setClickingTogglesState (how == How::clickingToggles);
        // The toggle state is on in every case, including notToggle, so a checked report can only
        // come from toggle-likeness.
        button.setToggleState (true, juce::dontSendNotification);

        const auto handler = button.createAccessibilityHandler();
        const bool toggleLike = how != How::notToggle;
        EXPECT_EQ (handler->getActions().contains (juce::AccessibilityActionType::toggle), toggleLike);
        // Press is offered whether the button is toggle-like or not.
        EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
        EXPECT_EQ (handler->getCurrentState().isCheckable(), toggleLike);
        EXPECT_EQ (handler->getCurrentState().isChecked(), toggleLike);

        // Only toggle-like buttons expose a value interface. It is read-only and reads "On" or
        // "Off".
        auto* value = handler->getValueInterface();
        ASSERT_EQ (value != nullptr, toggleLike);

        if (value != nullptr)
        {
            EXPECT_TRUE (value->isReadOnly());
            EXPECT_EQ (value->getCurrentValueAsString(), "On");
            // The state change after the handler exists is reflected at once, so the handler reads
            // the button's state as it is now.
            button.setToggleState (false, juce::dontSendNotification);
            EXPECT_EQ (value->getCurrentValueAsString(), "Off");
            EXPECT_FALSE (handler->getCurrentState().isChecked());
        }
    }
}

TEST (AccessibleTextButton, TitleAndPressAction)
{
    AccessibleTextButton button ("speakers");
    // Until a title is set, the spoken title follows the button text and not the name given at
    // construction.
    button.setButtonText ("SPEAKERS");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    const auto handler = button.createAccessibilityHandler();
    EXPECT_EQ (handler->getTitle(), "SPEAKERS");
    // A title set later replaces the text for a handler that already exists.
    button.setTitle ("Speaker outputs");
    EXPECT_EQ (handler->getTitle(), "Speaker outputs");

    // Press has to be handled and lead to exactly one click through the message loop.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return clicks == 1; }));
}
} // namespace
