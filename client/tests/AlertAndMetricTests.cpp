// The look-and-feel's fixed answers, the tick shape and the alert window's text layout.

#include "lookandfeel/VexDarkLookAndFeel.h"
#include "testing/gui/ScopedTheme.h"
#include "windows/VexaAlertWindow.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::ScopedTheme;

TEST (LookAndFeelMetrics, FixedAnswers)
{
    VexDarkLookAndFeel lookAndFeel;
    juce::ScrollBar bar (true);
    juce::TabbedButtonBar tabs (juce::TabbedButtonBar::TabsAtLeft);
    tabs.addTab ("ONE", juce::Colours::black, 0);

    EXPECT_EQ (lookAndFeel.getAlertBoxWindowFlags(), 425);
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (bar), 1);
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*tabs.getTabButton (0), 50), 139);
    EXPECT_EQ (lookAndFeel.getTabButtonOverlap (50), 0);

    const auto tick = lookAndFeel.getTickShape (10.0f);
    ASSERT_FALSE (tick.isEmpty());
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 10.0f).expanded (0.01f).contains (tick.getBounds()));
    EXPECT_NEAR (juce::jmax (tick.getBounds().getWidth() / 2.0f, tick.getBounds().getHeight()), 10.0f, 0.01f);
}

TEST (AlertWindowLayout, ButtonWidthsAndTextLayout)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    VexaAlertWindow alert ("DELETE PROFILE", {}, 3);
    alert.setSize (400, 300);

    juce::TextButton a, b, c;
    const auto widths = theme.getLookAndFeel().getWidthsForTextButtons (alert, {&a, &b, &c});
    EXPECT_EQ (widths, juce::Array<int> ({300, 300, 300}));

    // Title only: one line, no blank lines after it.
    const auto titleOnly = alert.updateAndGetTextLayout();
    EXPECT_EQ (titleOnly.getNumLines(), 1);
    EXPECT_FLOAT_EQ (alert.textHeight, titleOnly.getHeight() + 70.0f);

    // With a message: the title, a blank line and the message below it, in the alert's text colour.
    alert.messageText = "The profile is removed from the device.";
    const auto withMessage = alert.updateAndGetTextLayout();
    EXPECT_GE (withMessage.getNumLines(), 3);
    EXPECT_GT (alert.textHeight, titleOnly.getHeight() + 70.0f);
    EXPECT_EQ (withMessage.getLine (0).runs[0]->colour, alert.findColour (juce::AlertWindow::textColourId));
    EXPECT_FLOAT_EQ (withMessage.getLine (0).runs[0]->font.getHeight(), 38.0f);

    // A window of 100 pixels or less lays the text out with no width: every word on a line of its own.
    alert.messageText = {};
    alert.setSize (80, 300);
    const auto narrow = alert.updateAndGetTextLayout();
    EXPECT_EQ (narrow.getNumLines(), 2);
    EXPECT_FLOAT_EQ (alert.textHeight, narrow.getHeight() + 70.0f);
}
} // namespace
