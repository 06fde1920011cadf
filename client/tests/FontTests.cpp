// Fonts of the look-and-feel: the button, label, combo, alert and tab tables, the typeface rule and
// where button text goes.

#include "lookandfeel/EmbeddedTypefaces.h"
#include "lookandfeel/VexDarkLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Expected height, typeface style name and extra kerning factor of one font; expectFont compares
// all three, so each table row pins the whole font.
struct FontExpectation
{
    float height;
    const char* typefaceStyle;
    float kerning;
};

void expectFont (const juce::Font& font, const FontExpectation& expected)
{
    EXPECT_FLOAT_EQ (font.getHeight(), expected.height);
    EXPECT_EQ (font.getTypefaceStyle(), expected.typefaceStyle);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), expected.kerning);
}

// One row of the button table: the button's "style" property, the height passed to
// getTextButtonFont, the toggle state and the button text, with the font expected for them.
struct ButtonFontCase
{
    int style;
    int height;
    bool on;
    const char* text;
    FontExpectation expected;
};

TEST (LookAndFeelFonts, ButtonFontByStyle)
{
    // Heights follow the height given. Style 0 gives 15 at 40 and 8.8 at 20, style 3 gives 10 at
    // 40 and 4.2 at 10, and style 4 gives 16 at 40 and 10 at 10. Being toggled on makes style 0
    // Bold but leaves style 5 SemiBold. The unknown styles 42 and -1 give the values listed, and
    // the one-letter "M" gets no kerning where "MUTE" gets 0.2.
    const ButtonFontCase cases[] = {
        {0, 40, false, "MUTE", {15.0f, "SemiBold", 0.2f}},  {0, 20, false, "MUTE", {8.8f, "SemiBold", 0.2f}},
        {0, 40, true, "MUTE", {15.0f, "Bold", 0.2f}},       {1, 40, false, "MUTE", {18.0f, "SemiBold", 0.13f}},
        {1, 20, false, "MUTE", {10.0f, "SemiBold", 0.13f}}, {2, 40, false, "MUTE", {14.0f, "SemiBold", 0.2f}},
        {3, 40, false, "MUTE", {10.0f, "SemiBold", 0.2f}},  {3, 10, false, "MUTE", {4.2f, "SemiBold", 0.2f}},
        {4, 40, false, "MUTE", {16.0f, "SemiBold", 0.1f}},  {4, 10, false, "MUTE", {10.0f, "SemiBold", 0.1f}},
        {5, 50, true, "MUTE", {20.0f, "SemiBold", 0.1f}},   {6, 40, false, "MUTE", {14.0f, "SemiBold", 0.2f}},
        {7, 40, true, "MUTE", {16.0f, "SemiBold", 0.1f}},   {42, 40, false, "MUTE", {14.0f, "SemiBold", 0.2f}},
        {-1, 20, false, "MUTE", {8.8f, "SemiBold", 0.2f}},  {2, 40, false, "M", {14.0f, "SemiBold", 0.0f}},
    };
    VexDarkLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + std::to_string (c.style) + " height " + std::to_string (c.height) + " text " + c.text);
        juce::TextButton button (c.text);
        // The look-and-feel reads the style from the component's properties, so setting the
        // property is all that picks a row of its table.
        button.getProperties().set ("style", c.style);
        button.setToggleState (c.on, juce::dontSendNotification);
        expectFont (lookAndFeel.getTextButtonFont (button, c.height), c.expected);
    }
}

TEST (LookAndFeelFonts, ButtonPropertiesOverrideKerningAndHeight)
{
    struct Case
    {
        juce::var kerning;
        juce::var fontHeight;
        float expectedKerning;
        float expectedHeight;
    };
    // Only a kerning that is a positive finite number replaces style 2's 0.2; zero, negative, NaN,
    // infinity and text all leave it. Likewise only a positive number as fontHeight replaces the
    // 14 that style 2 gives at height 40, so 22 is taken while 0, -5 and "huge" are not.
    const Case cases[] = {
        {0.5, {}, 0.5f, 14.0f},
        {0.0, {}, 0.2f, 14.0f},
        {-3.0, {}, 0.2f, 14.0f},
        {std::numeric_limits<double>::quiet_NaN(), {}, 0.2f, 14.0f},
        {std::numeric_limits<double>::infinity(), {}, 0.2f, 14.0f},
        {"wide", {}, 0.2f, 14.0f},
        {{}, 22, 0.2f, 22.0f},
        {{}, 0, 0.2f, 14.0f},
        {{}, -5, 0.2f, 14.0f},
        {{}, "huge", 0.2f, 14.0f},
    };
    VexDarkLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("kerning " + c.kerning.toString().toStdString() + " fontHeight " +
                      c.fontHeight.toString().toStdString());
        juce::TextButton button ("SOLO");
        button.getProperties().set ("style", 2);

        // A void var leaves the property unset, so those cases show the style's own value rather
        // than one written as empty.
        if (!c.kerning.isVoid())
            button.getProperties().set ("kerning", c.kerning);
        if (!c.fontHeight.isVoid())
            button.getProperties().set ("fontHeight", c.fontHeight);

        const auto font = lookAndFeel.getTextButtonFont (button, 40);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.expectedKerning);
        EXPECT_FLOAT_EQ (font.getHeight(), c.expectedHeight);
    }
}

TEST (LookAndFeelFonts, LabelFontByStyle)
{
    VexDarkLookAndFeel lookAndFeel;
    juce::Component parent;
    parent.setSize (200, 100);

    // Styles 3 and 4 size from the parent's height of 100: 100 / 3.9 is about 25.6, and 100 * 0.28
    // is 28. Styles 0 and 7 fall back to the 13-point Regular font set on the label.
    const std::pair<int, FontExpectation> cases[] = {
        {1, {36.0f, "Bold", 0.25f}},
        {2, {13.0f, "SemiBold", 0.15f}},
        {3, {100.0f / 3.9f, "SemiBold", 0.0f}},
        {4, {100.0f * 0.28f, "Regular", 0.0f}},
        {5, {20.0f, "Bold", 0.15f}},
        {6, {24.0f, "Bold", 0.15f}},
        {0, {13.0f, "Regular", 0.0f}},
        {7, {13.0f, "Regular", 0.0f}},
    };

    for (const auto& [style, expected] : cases)
    {
        SCOPED_TRACE ("label style " + std::to_string (style));
        juce::Label label;
        // The label's own 13-point font is what unlisted styles return, so it is set before the
        // style is read.
        label.setFont (juce::Font (13.0f));
        label.getProperties().set ("style", style);
        // The label sits in the 100-high parent while its font is read, because the style 3 and 4
        // heights come from that parent. It is removed again so each pass starts with the parent
        // holding no label.
        parent.addAndMakeVisible (label);
        expectFont (lookAndFeel.getLabelFont (label), expected);
        parent.removeChildComponent (&label);
    }
}

TEST (LookAndFeelFonts, ComboAlertAndTabFonts)
{
    VexDarkLookAndFeel lookAndFeel;
    juce::ComboBox box;

    // The combo's font follows its height: at 30 it is 13.5 SemiBold and at 60 it is 18 Regular.
    // Style 2 then gives 22 Bold with wider kerning at the same height.
    box.setSize (100, 30);
    expectFont (lookAndFeel.getComboBoxFont (box), {13.5f, "SemiBold", 0.08f});
    box.setSize (100, 60);
    expectFont (lookAndFeel.getComboBoxFont (box), {18.0f, "Regular", 0.08f});
    box.getProperties().set ("style", 2);
    expectFont (lookAndFeel.getComboBoxFont (box), {22.0f, "Bold", 0.11f});

    expectFont (lookAndFeel.getAlertWindowTitleFont(), {38.0f, "SemiBold", 0.1f});
    expectFont (lookAndFeel.getAlertWindowMessageFont(), {16.0f, "Regular", 0.0f});
    expectFont (lookAndFeel.getAlertWindowFont(), {16.0f, "Regular", 0.0f});

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtLeft);
    bar.addTab ("  GENERAL  ", juce::Colours::black, 0);

    // Tab caption height follows the depth passed in: a depth of 40 gives 20 and a depth of 100
    // gives 30, each Bold with kerning 0.12 and in the colour passed.
    for (const auto& [depth, height] : {std::pair{40.0f, 20.0f}, std::pair{100.0f, 30.0f}})
    {
        juce::TextLayout layout;
        lookAndFeel.vexCreateTabTextLayout (*bar.getTabButton (0), 139.0f, depth, juce::Colours::red, layout);
        ASSERT_EQ (layout.getNumLines(), 1);
        ASSERT_GT (layout.getLine (0).runs.size(), 0);
        const auto* run = layout.getLine (0).runs[0];
        expectFont (run->font, {height, "Bold", 0.12f});
        EXPECT_FALSE (run->font.isUnderlined());
        EXPECT_EQ (run->colour, juce::Colours::red);
        EXPECT_EQ (run->stringRange.getLength(), 7) << "surrounding spaces are removed";
    }
}

TEST (LookAndFeelFonts, TabCaptionsFitTheSettingsTabs)
{
    // The settings panel's tabs at the narrowest panel (a bar 133 deep) and the widest (330): every
    // line of every caption fits the tab, in the typeface the caption is drawn in.
    VexDarkLookAndFeel lookAndFeel;
    // The tab buttons take the default look-and-feel when their text area is measured. It is made
    // the default here and set back to nullptr at the end, before the local object is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    for (const auto barDepth : {133, 330})
    {
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtLeft);

        for (const auto* name : {"GENERAL", "RENDERER", "AES ROUTING", "REMOTES"})
            bar.addTab (name, juce::Colours::black, -1);

        // With tabs at the left, the bar's width is its depth.
        bar.setSize (barDepth, 600);

        for (int i = 0; i < bar.getNumTabs(); ++i)
        {
            auto& button = *bar.getTabButton (i);
            SCOPED_TRACE (button.getButtonText() + " at " + juce::String (barDepth));
            const auto area = button.getTextArea();
            juce::TextLayout layout;
            lookAndFeel.vexCreateTabTextLayout (button, (float) area.getWidth(), (float) area.getHeight(),
                                                juce::Colours::red, layout);
            EXPECT_LE (layout.getHeight(), (float) area.getHeight());

            // Each line must fit the text area's width less a caption margin on both sides, with
            // half a pixel of tolerance on the measured line width.
            for (int line = 0; line < layout.getNumLines(); ++line)
                EXPECT_LE (layout.getLine (line).getLineBoundsX().getLength(),
                           (float) area.getWidth() - 2.0f * VexLookAndFeel::tabCaptionMargin + 0.5f);

            if (barDepth == 330)
            {
                EXPECT_EQ (layout.getNumLines(), 1) << "a wide bar keeps every caption on one line";
            }
        }
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (LookAndFeelFonts, TypefaceRule)
{
    VexDarkLookAndFeel lookAndFeel;
    auto* typefaces = EmbeddedTypefaces::getInstance();
    // Style names match as tabled. "Bold" or the bold flag give the bold face. Only the exact
    // spelling "SemiBold" gives the semibold face, while "semibold" and "Semibold" fall to
    // regular. "Light" in either case gives light, and Italic or a named family give regular.
    const std::pair<juce::Font, juce::Typeface::Ptr> cases[] = {
        {juce::Font (12.0f, juce::Font::bold), typefaces->getBold()},
        {juce::Font (12.0f).withTypefaceStyle ("Bold"), typefaces->getBold()},
        {juce::Font (12.0f).withTypefaceStyle ("SemiBold"), typefaces->getSemiBold()},
        {juce::Font (12.0f).withTypefaceStyle ("semibold"), typefaces->getRegular()},
        {juce::Font (12.0f).withTypefaceStyle ("Semibold"), typefaces->getRegular()},
        {juce::Font (12.0f).withTypefaceStyle ("LIGHT"), typefaces->getLight()},
        {juce::Font (12.0f).withTypefaceStyle ("light"), typefaces->getLight()},
        {juce::Font (12.0f).withTypefaceStyle ("Regular"), typefaces->getRegular()},
        {juce::Font (12.0f).withTypefaceStyle ("Italic"), typefaces->getRegular()},
        {juce::Font ("Monospace", 12.0f, juce::Font::plain), typefaces->getRegular()},
    };

    // The factor is set to 0.7 after the look-and-feel exists, so the final expectation of 1.0
    // holds only if a typeface lookup sets it back.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);

    for (const auto& [font, expected] : cases)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font), expected) << font.getTypefaceStyle();

    EXPECT_FLOAT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f);
}

TEST (LookAndFeelFonts, ButtonTextBounds)
{
    VexDarkLookAndFeel lookAndFeel;
    juce::TextButton button ("SPEAKERS");
    button.setSize (120, 50);

    EXPECT_EQ (lookAndFeel.getButtonTextBounds (button), button.getLocalBounds()) << "no icon: the whole button";

    // Beside an icon: text and a square of the text's height, centred together; odd sizes.
    button.getProperties().set ("hasIcon", true);
    // With an icon, the width is the text's string width made odd by or-ing in 1: 83 stays 83, and
    // 84 becomes 85. The height is the font height less 2, truncated and made odd: 15 gives 13,
    // and 16.5 gives 14, then 15.
    const auto withIcon = lookAndFeel.getButtonTextBounds (button);
    const auto font = lookAndFeel.getTextButtonFont (button, 50);
    EXPECT_EQ (withIcon.getWidth(), font.getStringWidth ("SPEAKERS") | 1);
    EXPECT_EQ (withIcon.getHeight(), (int) (font.getHeight() - 2.0f) | 1);
    EXPECT_EQ (withIcon.getWidth() % 2, 1);
    // The text and an icon square whose side is the text height are centred as one block in the
    // 120 by 50 button. X starts half their summed width left of 60, and y starts half the height
    // above 25.
    EXPECT_EQ (withIcon.getX(), 60 - (withIcon.getWidth() + withIcon.getHeight()) / 2);
    EXPECT_EQ (withIcon.getY(), 25 - withIcon.getHeight() / 2);

    // The room view's output buttons put their caption into the bottom 12 pixels.
    button.getProperties().remove ("hasIcon");
    button.getProperties().set ("style", 6);
    const auto caption = lookAndFeel.getButtonTextBounds (button);
    // The caption strip is the bottom 12 of 50 pixels, starting at 38, so the text is centred
    // vertically on 38 + 6 = 44 and horizontally on 60.
    EXPECT_EQ (caption.getY(), 38 + 6 - caption.getHeight() / 2);
    EXPECT_EQ (caption.getX(), 60 - caption.getWidth() / 2);

    // A button lower than the strip uses its whole height.
    button.setSize (40, 8);
    const auto low = lookAndFeel.getButtonTextBounds (button);
    // At 8 pixels high the button is lower than the 12-pixel strip, so the text is centred on the
    // button's middle, 4.
    EXPECT_EQ (low.getY(), 4 - low.getHeight() / 2);
}
} // namespace
