/*
 * Draws parts of the dark and light Vex themes into transparent off-screen images and checks pixel
 * colours and font metrics. Each painting call is wrapped by draw, and the checks use isClose for
 * a single pixel and hasColourIn for any pixel in a rectangle, both with a small per-channel
 * tolerance. Tests that need an AlertWindow first call prepareDisplay and skip when there is no
 * display. Components given a theme have it detached again before the test ends.
 */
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
    // The image is cleared to transparent, so an alpha of 0 later means that nothing was painted
    // at that pixel.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** Alert windows go onto the desktop as soon as they are made. */
bool prepareDisplay()
{
    // With no display, callers skip the test instead of creating a window.
    if (!DisplayAvailability::hasDisplay())
        return false;

    corvane::test::tolerateXErrors();
    return true;
}

bool isClose (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // Each of the four channels, alpha included, must lie within the tolerance, which absorbs
    // rounding from blending and anti-aliasing.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** Whether a pixel of `area` of the image has about this colour (small glyphs are anti-aliased:
    give them a larger tolerance). */
bool hasColourIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2)
{
    // Scans row by row and returns at the first match, and an empty area yields false.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isClose (image.getPixelAt (x, y), colour, tolerance))
                return true;

    return false;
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

    // Worked heights: style 3 under the 78 px parent gives 78 / 3.9 = 20, and alone, from the
    // label's own 39 px, gives 10. Styles 6 and 7 are fixed sizes, and style 0 keeps the label's
    // own 11 px font, with no typeface style checked.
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

        // Checked before the label is added, so that this is the height taken from the label's own
        // size.
        EXPECT_FLOAT_EQ (theme.getLabelFont (label).getHeight(), alone);
        parent.addAndMakeVisible (label);
        const auto font = theme.getLabelFont (label);
        EXPECT_FLOAT_EQ (font.getHeight(), withParent);

        if (styleName != nullptr)
        {
            EXPECT_EQ (font.getTypefaceStyle(), styleName);
        }

        // Removed again so that the next case's first check really has no parent.
        parent.removeChildComponent (&label);
    }

    // Style 1 depends on neither parent nor size: it is bold with an extra kerning factor of 0.25.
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

    // Button styles 3 and 5 share the same height rule.
    for (auto style : {3, 5})
        for (const auto& [height, expected] : heights)
        {
            button.getProperties().set ("style", style);
            EXPECT_FLOAT_EQ (theme.getTextButtonFont (button, height).getHeight(), expected) << style << " " << height;
        }

    // The AlertWindow below goes onto the desktop as soon as it is made, so this check needs a
    // display.
    if (!prepareDisplay())
        GTEST_SKIP() << "needs a display";

    juce::AlertWindow alert ("t", "m", juce::MessageBoxIconType::NoIcon);
    juce::TextButton a ("A"), b ("B");
    // Each button in an alert gets the same fixed width, whatever its caption.
    EXPECT_EQ (theme.getWidthsForTextButtons (alert, {&a, &b}), juce::Array<int> ({300, 300}));
}

TEST (VexLookAndFeel, ScrollbarPopupMenuAndComboBoxUseTheThemeColours)
{
    VexDarkLookAndFeel theme;

    // Thumb from 20 to 60 of a vertical bar, inset by 1 px.
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&theme);
    bar.setSize (12, 100);
    // The arguments are the bounds, vertical, a thumb start of 20 and a size of 40, mouse not over
    // and not down, so y = 10 lies in the track and y = 40 in the thumb.
    auto image = draw (
        12, 100, [&] (juce::Graphics& g) { theme.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, false, false); });
    const auto thumb = juce::Colour (0xff3c3c3b);
    EXPECT_TRUE (isClose (image.getPixelAt (6, 10), juce::Colour (0xff141414)));
    EXPECT_TRUE (isClose (image.getPixelAt (6, 40), thumb));
    // At x = 0 the 1 px inset leaves the track colour, even at a height inside the thumb.
    EXPECT_TRUE (isClose (image.getPixelAt (0, 40), juce::Colour (0xff141414)));
    // The same thumb with the mouse over it is drawn brighter by 0.25.
    image = draw (12, 100,
                  [&] (juce::Graphics& g) { theme.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, true, false); });
    EXPECT_TRUE (isClose (image.getPixelAt (6, 40), thumb.brighter (0.25f)));
    EXPECT_EQ (theme.getMinimumScrollbarThumbSize (bar), 1);
    bar.setLookAndFeel (nullptr);

    // The edge pixel and the centre pixel differ, so the menu background has a border distinct
    // from its fill.
    image = draw (40, 30, [&] (juce::Graphics& g) { theme.drawPopupMenuBackground (g, 40, 30); });
    EXPECT_TRUE (isClose (image.getPixelAt (0, 10), juce::Colour (0xffc7c7c7)));
    EXPECT_TRUE (isClose (image.getPixelAt (20, 15), juce::Colour (0xff141414)));

    // Style 1 fills and outlines the box; the arrow is drawn only while the box is enabled.
    juce::ComboBox box;
    box.setLookAndFeel (&theme);
    box.setSize (100, 20);
    box.setColour (juce::ComboBox::buttonColourId, juce::Colours::red);
    box.getProperties().set ("style", 1);
    // The button area is the rightmost 20 px, from x = 80. Its arrow at (88, 8) takes the box's
    // buttonColourId, here red, while the body shows the outline at the left edge and the fill in
    // the middle.
    image = draw (100, 20, [&] (juce::Graphics& g) { theme.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box); });
    EXPECT_TRUE (isClose (image.getPixelAt (0, 10), juce::Colour (0xff757575)));
    EXPECT_TRUE (isClose (image.getPixelAt (50, 10), juce::Colour (0xff141414)));
    EXPECT_TRUE (isClose (image.getPixelAt (88, 8), juce::Colours::red));
    box.setEnabled (false);
    image = draw (100, 20, [&] (juce::Graphics& g) { theme.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box); });
    // Disabled, the arrow pixel shows only the fill colour.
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
    // The editor is placed inside an alert window, which is the case this test checks the theme's
    // colours for.
    alert.addAndMakeVisible (editor);
    editor.setLookAndFeel (&theme);
    editor.setSize (200, 30);

    auto image = draw (200, 30,
                       [&] (juce::Graphics& g)
                       {
                           theme.fillTextEditorBackground (g, 200, 30, editor);
                           theme.drawTextEditorOutline (g, 200, 30, editor);
                       });
    // White fill in the middle and a black outline on the top edge.
    EXPECT_TRUE (isClose (image.getPixelAt (100, 15), VEX::white));
    EXPECT_TRUE (isClose (image.getPixelAt (100, 0), VEX::black));

    // Disabled: no outline.
    editor.setEnabled (false);
    image = draw (200, 30, [&] (juce::Graphics& g) { theme.drawTextEditorOutline (g, 200, 30, editor); });
    // Only the outline is drawn here, so a transparent top edge means that no outline was painted.
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0);
    alert.removeChildComponent (&editor);
    editor.setLookAndFeel (nullptr);
}

TEST (VexLookAndFeel, TabsFillTheirAreaAndOutlineEverySideButTheOneFacingTheContent)
{
    VexDarkLookAndFeel theme;
    const juce::Colour background (0xff222222), outline (0xff141414);

    struct Case
    {
        juce::TabbedButtonBar::Orientation orientation;
        const char* name;
    };

    const Case cases[] = {{juce::TabbedButtonBar::TabsAtTop, "top"},
                          {juce::TabbedButtonBar::TabsAtBottom, "bottom"},
                          {juce::TabbedButtonBar::TabsAtLeft, "left"},
                          {juce::TabbedButtonBar::TabsAtRight, "right"}};

    for (const auto& [orientation, name] : cases)
    {
        SCOPED_TRACE (name);
        juce::TabbedButtonBar bar (orientation);
        bar.setLookAndFeel (&theme);
        // The padded first caption makes the two tabs differ in width. Tab 0 is then made current,
        // so it is the front tab.
        bar.addTab ("  ONE  ", juce::Colours::transparentBlack, -1);
        bar.addTab ("TWO", juce::Colours::transparentBlack, -1);
        bar.setBounds (0, 0, 400, 400);
        bar.setCurrentTabIndex (0);

        for (const auto index : {0, 1})
        {
            auto& tab = *bar.getTabButton (index);
            const auto on = tab.getToggleState();
            EXPECT_EQ (on, index == 0);
            const auto image = draw (tab.getWidth(), tab.getHeight(),
                                     [&] (juce::Graphics& g) { theme.drawTabButton (tab, g, false, false); });
            const auto area = tab.getActiveArea();
            // The front tab is filled with the full contrast of the background, and the others
            // with the background itself.
            const auto fill = on ? background.contrasting (1.0f) : background;

            // One pixel inside each edge: the outline, except on the side that faces the content.
            const std::pair<juce::Point<int>, bool> edges[] = {
                {{area.getCentreX(), area.getY()}, orientation != juce::TabbedButtonBar::TabsAtBottom},
                {{area.getCentreX(), area.getBottom() - 1}, orientation != juce::TabbedButtonBar::TabsAtTop},
                {{area.getX(), area.getCentreY()}, orientation != juce::TabbedButtonBar::TabsAtRight},
                {{area.getRight() - 1, area.getCentreY()}, orientation != juce::TabbedButtonBar::TabsAtLeft},
            };

            for (const auto& [point, outlined] : edges)
                EXPECT_TRUE (isClose (image.getPixelAt (point.x, point.y), outlined ? outline : fill))
                    << "tab " << index << " at " << point.toString();

            // A point two pixels in from the top-left corner must show the fill, not an outline or
            // a corner.
            EXPECT_TRUE (isClose (image.getPixelAt (area.getX() + 2, area.getY() + 2), fill)) << "tab " << index;

            // The caption: the background's colour on the front tab, its contrast (alpha 0.8)
            // on the others.
            const auto text = on ? background : background.contrasting().withMultipliedAlpha (0.8f);
            // The caption is anti-aliased and partly transparent, so the check looks for the fill
            // blended with the text colour anywhere in the text area.
            EXPECT_TRUE (hasColourIn (image, tab.getTextArea(), fill.overlaidWith (text))) << "tab " << index;
        }

        bar.setLookAndFeel (nullptr);
    }

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("ONE", juce::Colours::transparentBlack, -1);
    // The best width of a lone "ONE" tab at a depth of 30 is pinned to this exact value.
    EXPECT_EQ (theme.getTabButtonBestWidth (*bar.getTabButton (0), 30), 139);
}

TEST (VexLookAndFeel, AGroupBoxIsOutlinedInItsOwnColourWithItsTitleInside)
{
    VexLightLookAndFeel theme;
    juce::GroupComponent group;
    group.setLookAndFeel (&theme);
    // The outline takes the group's own buttonOutlineColourId and the title its textColourId, and
    // neither comes from the theme's defaults.
    group.setColour (VexLookAndFeel::buttonOutlineColourId, juce::Colours::red);
    group.setColour (juce::GroupComponent::textColourId, juce::Colours::blue);

    // The rectangle is one pixel wider and higher than the box: its right and bottom edges fall
    // outside.
    auto image = draw (200, 100,
                       [&] (juce::Graphics& g) {
                           theme.drawGroupComponentOutline (g, 200, 100, "GROUP", juce::Justification::centred, group);
                       });
    // The top and left edges carry the red outline.
    EXPECT_TRUE (isClose (image.getPixelAt (100, 0), juce::Colours::red));
    EXPECT_TRUE (isClose (image.getPixelAt (0, 50), juce::Colours::red));
    // The right and bottom edges are left transparent.
    EXPECT_EQ (image.getPixelAt (199, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 99).getAlpha(), 0);
    // The title must appear in the band from y = 27 to 49, from x = 27 rightwards, and nowhere in
    // the 27 px above it.
    EXPECT_TRUE (hasColourIn (image, {27, 27, 173, 22}, juce::Colours::blue));
    EXPECT_FALSE (hasColourIn (image, {0, 0, 200, 27}, juce::Colours::blue));

    // Narrower than 28 px: the outline only.
    image = draw (27, 100,
                  [&] (juce::Graphics& g)
                  { theme.drawGroupComponentOutline (g, 27, 100, "GROUP", juce::Justification::centred, group); });
    EXPECT_TRUE (isClose (image.getPixelAt (0, 50), juce::Colours::red));
    EXPECT_FALSE (hasColourIn (image, image.getBounds(), juce::Colours::blue));
    group.setLookAndFeel (nullptr);
}

TEST (VexLookAndFeel, ButtonStyleFiveIsACircleInTheSliderColoursOfTheTheme)
{
    VexDarkLookAndFeel theme;
    // The style 5 colours expected for the dark theme, taken from its slider colours according to
    // the test's name.
    const juce::Colour circle (0xff0e0e0e), text (0xffffffff);
    juce::TextButton button ("A");
    button.setLookAndFeel (&theme);
    button.setSize (40, 30);
    button.getProperties().set ("style", 5);

    struct Case
    {
        bool on, over, down;
        juce::Colour expected;
    };

    // Off is the plain circle colour, on is its full contrast, hover adds a 0.1 contrast, a press
    // adds 0.2, and on while pressed applies the 0.2 to the on colour.
    const Case cases[] = {
        {false, false, false, circle},
        {true, false, false, circle.contrasting (1.0f)},
        {false, true, false, circle.contrasting (0.1f)},
        {false, true, true, circle.contrasting (0.2f)},
        {true, false, true, circle.contrasting (1.0f).contrasting (0.2f)},
    };

    for (const auto& [on, over, down, expected] : cases)
    {
        SCOPED_TRACE (juce::String (on ? "on" : "off") + (over ? " over" : "") + (down ? " down" : ""));
        button.setToggleState (on, juce::dontSendNotification);

        // The colour handed in is not used; the circle (diameter 28) is centred in the button.
        const auto image = draw (40, 30,
                                 [&] (juce::Graphics& g)
                                 {
                                     theme.drawButtonBackground (g, button, juce::Colours::red, over, down);
                                     theme.drawButtonText (g, button, over, down);
                                 });
        // The 28 px circle is centred at (20, 15) with a radius of 14, so (8, 15) lies inside it
        // and the corner (2, 2) lies outside.
        EXPECT_TRUE (isClose (image.getPixelAt (8, 15), expected));
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        EXPECT_FALSE (hasColourIn (image, image.getBounds(), juce::Colours::red));
        // The glyph is small and anti-aliased, hence the tolerance of 48, and its colour is
        // inverted while the button is on.
        EXPECT_TRUE (hasColourIn (image, {12, 5, 16, 20}, on ? text.contrasting (1.0f) : text, 48));
    }

    button.setLookAndFeel (nullptr);
}
