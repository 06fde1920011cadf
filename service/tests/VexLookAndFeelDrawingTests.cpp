#include "UI/DisplayAvailability.h"
#include "UI/VexColours.h"
#include "UI/VexDarkLookAndFeel.h"
#include "UI/VexLightLookAndFeel.h"

#include "testing/XErrorTolerance.h"

#include <gtest/gtest.h>

namespace
{
/** What `paint` draws into a transparent image of this size. */
juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** Alert windows go onto the desktop as soon as they are made. */
bool prepareDisplay()
{
    if (!DisplayAvailability::hasDisplay())
        return false;

    corvane::test::tolerateXErrors();
    return true;
}

bool isClose (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
           std::abs (a.getBlue() - b.getBlue()) <= 2 && std::abs (a.getAlpha() - b.getAlpha()) <= 2;
}
} // namespace

// Styles 3 to 5 scale with the parent's height; without a parent the label's own height counts,
// so such a label never gets a font of height 0.
TEST (VexLookAndFeel, LabelStylesScaleWithTheParentOrTheirOwnHeight)
{
    VexDarkLookAndFeel theme;
    juce::Component parent;
    parent.setSize (100, 78);
    juce::Label label;
    label.setSize (50, 39);
    label.setFont (juce::Font (11.0f));

    struct Case
    {
        int style;
        float withParent, alone;
        const char* styleName;
    };

    const Case cases[] = {
        {3, 78.0f / 3.9f, 39.0f / 3.9f, "Semibold"},
        {4, 78.0f / 4.3f, 39.0f / 4.3f, "Semibold"},
        {5, 78.0f * 0.28f, 39.0f * 0.28f, "Light"},
        {6, 18.0f, 18.0f, "Semibold"},
        {7, 26.0f, 26.0f, "Bold"},
        {0, 11.0f, 11.0f, nullptr},
    };

    for (const auto& [style, withParent, alone, styleName] : cases)
    {
        SCOPED_TRACE (style);
        label.getProperties().set ("style", style);

        EXPECT_FLOAT_EQ (theme.getLabelFont (label).getHeight(), alone);
        parent.addAndMakeVisible (label);
        const auto font = theme.getLabelFont (label);
        EXPECT_FLOAT_EQ (font.getHeight(), withParent);

        if (styleName != nullptr)
            EXPECT_EQ (font.getTypefaceStyle(), styleName);

        parent.removeChildComponent (&label);
    }

    label.getProperties().set ("style", 1);
    EXPECT_TRUE (theme.getLabelFont (label).isBold());
    EXPECT_FLOAT_EQ (theme.getLabelFont (label).getExtraKerningFactor(), 0.25f);
}

TEST (VexLookAndFeel, SmallRoundButtonsGetAnEvenHeightAndAlertButtonsAreAllWide)
{
    VexLightLookAndFeel theme;
    juce::TextButton button ("AB");

    // trunc (0.42 h), at most 15, raised by one when odd.
    const std::pair<int, float> heights[] = {{20, 8.0f}, {22, 10.0f}, {24, 10.0f}, {31, 14.0f}, {60, 16.0f}};

    for (auto style : {3, 5})
        for (const auto& [height, expected] : heights)
        {
            button.getProperties().set ("style", style);
            EXPECT_FLOAT_EQ (theme.getTextButtonFont (button, height).getHeight(), expected) << style << " " << height;
        }

    if (!prepareDisplay())
        GTEST_SKIP() << "needs a display";

    juce::AlertWindow alert ("t", "m", juce::MessageBoxIconType::NoIcon);
    juce::TextButton a ("A"), b ("B");
    EXPECT_EQ (theme.getWidthsForTextButtons (alert, {&a, &b}), juce::Array<int> ({300, 300}));
}

TEST (VexLookAndFeel, ScrollbarPopupMenuAndComboBoxUseTheThemeColours)
{
    VexDarkLookAndFeel theme;

    // Thumb from 20 to 60 of a vertical bar, inset by 1 px.
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&theme);
    bar.setSize (12, 100);
    auto image = draw (
        12, 100, [&] (juce::Graphics& g) { theme.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, false, false); });
    const auto thumb = juce::Colour (0xff3c3c3b);
    EXPECT_TRUE (isClose (image.getPixelAt (6, 10), juce::Colour (0xff141414)));
    EXPECT_TRUE (isClose (image.getPixelAt (6, 40), thumb));
    EXPECT_TRUE (isClose (image.getPixelAt (0, 40), juce::Colour (0xff141414)));
    image = draw (12, 100,
                  [&] (juce::Graphics& g) { theme.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, true, false); });
    EXPECT_TRUE (isClose (image.getPixelAt (6, 40), thumb.brighter (0.25f)));
    EXPECT_EQ (theme.getMinimumScrollbarThumbSize (bar), 1);
    bar.setLookAndFeel (nullptr);

    image = draw (40, 30, [&] (juce::Graphics& g) { theme.drawPopupMenuBackground (g, 40, 30); });
    EXPECT_TRUE (isClose (image.getPixelAt (0, 10), juce::Colour (0xffc7c7c7)));
    EXPECT_TRUE (isClose (image.getPixelAt (20, 15), juce::Colour (0xff141414)));

    // Style 1 fills and outlines the box; the arrow is drawn only while the box is enabled.
    juce::ComboBox box;
    box.setLookAndFeel (&theme);
    box.setSize (100, 20);
    box.setColour (juce::ComboBox::buttonColourId, juce::Colours::red);
    box.getProperties().set ("style", 1);
    image = draw (100, 20, [&] (juce::Graphics& g) { theme.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box); });
    EXPECT_TRUE (isClose (image.getPixelAt (0, 10), juce::Colour (0xff757575)));
    EXPECT_TRUE (isClose (image.getPixelAt (50, 10), juce::Colour (0xff141414)));
    EXPECT_TRUE (isClose (image.getPixelAt (88, 8), juce::Colours::red));
    box.setEnabled (false);
    image = draw (100, 20, [&] (juce::Graphics& g) { theme.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box); });
    EXPECT_TRUE (isClose (image.getPixelAt (88, 8), juce::Colour (0xff141414)));
    box.setLookAndFeel (nullptr);
}

TEST (VexLookAndFeel, TextEditorsInAlertsGetTheThemeBackgroundAndOutline)
{
    if (!prepareDisplay())
        GTEST_SKIP() << "needs a display";

    VexLightLookAndFeel theme;
    juce::AlertWindow alert ("t", "m", juce::MessageBoxIconType::NoIcon);
    juce::TextEditor editor;
    alert.addAndMakeVisible (editor);
    editor.setLookAndFeel (&theme);
    editor.setSize (200, 30);

    auto image = draw (200, 30,
                       [&] (juce::Graphics& g)
                       {
                           theme.fillTextEditorBackground (g, 200, 30, editor);
                           theme.drawTextEditorOutline (g, 200, 30, editor);
                       });
    EXPECT_TRUE (isClose (image.getPixelAt (100, 15), VEX::white));
    EXPECT_TRUE (isClose (image.getPixelAt (100, 0), VEX::black));

    // Disabled: no outline.
    editor.setEnabled (false);
    image = draw (200, 30, [&] (juce::Graphics& g) { theme.drawTextEditorOutline (g, 200, 30, editor); });
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0);
    alert.removeChildComponent (&editor);
    editor.setLookAndFeel (nullptr);
}
