// What the look-and-feel draws, probed by shape and colour (never by glyph).

#include "lookandfeel/VexLookAndFeel.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "windows/VexaAlertWindow.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::OffscreenRenderer;
using corvane::test::PixelProbe;
using corvane::test::ScopedTheme;

const auto transparent = juce::Colours::transparentBlack;

// This renders a fresh TextButton whose "style" property picks the shape. The optional arguments
// set the size, text, enabled state and connected edges.
PixelProbe renderButton (int style, bool on, int width = 60, int height = 40, const juce::String& text = {},
                         bool enabled = true, int edges = 0)
{
    juce::TextButton button (text);
    button.getProperties().set ("style", style);
    button.setToggleState (on, juce::dontSendNotification);
    button.setEnabled (enabled);
    button.setConnectedEdges (edges);
    button.setSize (width, height);
    return PixelProbe (OffscreenRenderer::render (button));
}

TEST (Drawing, ButtonShapesByStyle)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    // These are the dark theme's button fill and outline colours, as the checks below expect them.
    const juce::Colour fill (0xff262626), outline (0xff141414);

    // Flat: the whole button, edge lines only where it is connected on its left or bottom. The
    // lines lie on the button's edges, so half of their "outline" thickness falls inside.
    const auto flat =
        renderButton (0, false, 60, 40, {}, true, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);
    EXPECT_TRUE (PixelProbe::isClose (flat.at (0, 20), fill.interpolatedWith (outline, 0.5f), 2));
    EXPECT_TRUE (PixelProbe::isClose (flat.at (30, 39), fill.interpolatedWith (outline, 0.5f), 2));
    EXPECT_EQ (flat.at (30, 0), fill);
    EXPECT_EQ (flat.at (59, 20), fill);
    {
        // With no style property and an outline of 2, half the thickness still fully covers the
        // edge pixel, which then shows the outline colour exactly.
        juce::TextButton thick;
        thick.getProperties().set ("outline", 2.0f);
        thick.setConnectedEdges (juce::Button::ConnectedOnLeft);
        thick.setSize (60, 40);
        EXPECT_EQ (PixelProbe (OffscreenRenderer::render (thick)).at (0, 20), outline);
    }
    // Connections on the right or top draw no lines at all.
    const auto unconnected =
        renderButton (0, false, 60, 40, {}, true, juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop);
    EXPECT_EQ (unconnected.at (0, 20), fill);
    EXPECT_EQ (unconnected.at (30, 39), fill);

    // Pills: rounded ends, so the corners stay empty; style 1 adds an outline.
    const auto pill = renderButton (2, false);
    EXPECT_EQ (pill.at (30, 20), fill);
    EXPECT_EQ (pill.at (1, 1), transparent);
    EXPECT_EQ (pill.count (outline), 0);
    const auto outlined = renderButton (1, false);
    EXPECT_EQ (outlined.at (30, 20), fill);
    // A tolerance of 40 lets antialiased pixels along the curved outline count.
    EXPECT_GT (outlined.count (outline, 40), 0);

    // Discs: centred, as wide as the button is high.
    for (const int style : {3, 4, 5})
    {
        SCOPED_TRACE ("style " + std::to_string (style));
        const auto disc = renderButton (style, false);
        EXPECT_EQ (disc.at (30, 20), fill);
        EXPECT_EQ (disc.at (5, 20), transparent);
        EXPECT_EQ (disc.at (30, 2), fill);
    }

    // Style 7 takes the slider background when off and, like every toggle, the theme's on fill
    // when on.
    const juce::Colour sliderBackground (0xff0e0e0e);
    EXPECT_EQ (renderButton (7, false).at (30, 20), sliderBackground);
    EXPECT_EQ (renderButton (7, true).at (30, 20), VEX::white);

    // Room output buttons draw themselves; unknown styles draw nothing.
    EXPECT_EQ (renderButton (6, false).countVisible(), 0);
    EXPECT_EQ (renderButton (99, false).countVisible(), 0);
}

TEST (Drawing, InvertingCircleIsOnInTheLightThemesToggleFill)
{
    ScopedTheme theme (VEX::ThemeId::light);
    EXPECT_EQ (renderButton (7, false).at (30, 20), juce::Colour (0xffeaeaea));
    EXPECT_EQ (renderButton (7, true).at (30, 20), juce::Colour (0xff3c3c3b)) << "not black";
}

// Every style that draws a background must draw nothing when either side is only 2 pixels.
TEST (Drawing, TinyButtonsDrawNoBackground)
{
    ScopedTheme theme (VEX::ThemeId::light);

    for (const int style : {0, 1, 2, 3, 4, 5, 7})
        for (const auto& [width, height] : {std::pair{2, 2}, std::pair{2, 30}, std::pair{30, 2}})
            EXPECT_EQ (renderButton (style, false, width, height).countVisible(), 0)
                << "style " << style << ", " << width << " x " << height;
}

TEST (Drawing, DisabledButtonTextAtHalfAlpha)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    // maxAlpha returns the strongest alpha anywhere in the picture. With no background this is the
    // strongest text pixel, which the test expects to be 255 when enabled and about 128 when
    // disabled.
    const auto maxAlpha = [] (const PixelProbe& probe)
    {
        int alpha = 0;
        for (int y = 0; y < probe.getImage().getHeight(); ++y)
            for (int x = 0; x < probe.getImage().getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) probe.at (x, y).getAlpha());
        return alpha;
    };

    // An unknown style draws no background, so only the text is left on the picture.
    const auto enabled = maxAlpha (renderButton (99, false, 120, 40, "MMMM", true));
    const auto disabled = maxAlpha (renderButton (99, false, 120, 40, "MMMM", false));
    EXPECT_EQ (enabled, 255);
    EXPECT_NEAR (disabled, 128, 2);
}

TEST (Drawing, ComboBoxFrameAndArrow)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    const auto render = [] (int style, bool enabled)
    {
        juce::ComboBox box;
        box.getProperties().set ("style", style);
        box.setEnabled (enabled);
        box.setSize (160, 30);
        return PixelProbe (OffscreenRenderer::render (box));
    };
    // The arrow is drawn in the rightmost 20 pixels.
    const juce::Rectangle<int> arrowArea (140, 0, 20, 30);

    const auto framed = render (1, true);
    EXPECT_EQ (framed.at (0, 15), juce::Colour (0xff757575));
    EXPECT_EQ (framed.at (80, 15), juce::Colour (0xff141414));
    // With style 1, reduced(1) drops the frame. Any visible pixel in the arrow area that is not
    // the fill colour then belongs to the arrow.
    EXPECT_GT (framed.countVisible (arrowArea.reduced (1)) -
                   framed.count (arrowArea.reduced (1), juce::Colour (0xff141414)),
               0);

    const auto plain = render (0, true);
    EXPECT_EQ (plain.at (0, 15), transparent);
    EXPECT_GT (plain.countVisible (arrowArea), 0) << "the arrow";

    EXPECT_EQ (render (0, false).countVisible (arrowArea), 0) << "no arrow when disabled";
    const auto disabledFramed = render (1, false);
    // A disabled framed box has no arrow, so its arrow area inside the frame is all fill: 18 x 28
    // = 504 pixels.
    EXPECT_EQ (disabledFramed.count (arrowArea.reduced (1), juce::Colour (0xff141414)),
               arrowArea.reduced (1).getWidth() * 28);
}

TEST (Drawing, PopupMenuFrameAndAlertBackgroundPerTheme)
{
    struct Case
    {
        VEX::ThemeId theme;
        juce::Colour menuFrame, menuBackground, alertBackground;
    };
    const Case cases[] = {{VEX::ThemeId::dark, juce::Colour (0xffc7c7c7), juce::Colour (0xff141414), VEX::black},
                          {VEX::ThemeId::light, juce::Colour (0xff6a6a6a), juce::Colours::white, VEX::white}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (ScopedTheme::getName (c.theme).toStdString());
        ScopedTheme theme (c.theme);
        auto& lookAndFeel = theme.getLookAndFeel();

        // The popup menu background is drawn straight through the look-and-feel. The frame colour
        // is checked on three edges and the fill at the centre.
        const PixelProbe menu (OffscreenRenderer::render (
            100, 50, 1.0f, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 100, 50); }));
        EXPECT_EQ (menu.at (0, 0), c.menuFrame);
        EXPECT_EQ (menu.at (99, 25), c.menuFrame);
        EXPECT_EQ (menu.at (50, 49), c.menuFrame);
        EXPECT_EQ (menu.at (50, 25), c.menuBackground);

        VexaAlertWindow alert ("TITLE", "Message", 1);
        alert.setSize (300, 200);
        const PixelProbe box (OffscreenRenderer::render (300, 200, 1.0f,
                                                         [&] (juce::Graphics& g)
                                                         {
                                                             juce::TextLayout unused;
                                                             // The alert box is drawn with an empty TextLayout,
                                                             // and its background is checked a few pixels in from
                                                             // two opposite corners.
                                                             lookAndFeel.drawAlertBox (g, alert, alert.getLocalBounds(),
                                                                                       unused);
                                                         }));
        EXPECT_EQ (box.at (3, 3), c.alertBackground);
        EXPECT_EQ (box.at (296, 196), c.alertBackground);
    }
}

TEST (Drawing, FrontTabFilledInTheContrastingColour)
{
    ScopedTheme theme (VEX::ThemeId::light);
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtLeft);
    bar.addTab ("ONE", juce::Colours::transparentBlack, 0);
    bar.addTab ("TWO", juce::Colours::transparentBlack, 1);
    bar.setCurrentTabIndex (1);
    bar.setSize (139, 300);
    const PixelProbe probe (OffscreenRenderer::render (bar));

    const juce::Colour background (0xffdadada);
    const auto front = bar.getTabButton (1)->getBounds(), other = bar.getTabButton (0)->getBounds();
    // With tabs at the left, tab 1 is the front tab. It is filled with the background's fully
    // contrasting colour, while the other tab keeps the background.
    EXPECT_EQ (probe.at (front.getX() + 4, front.getY() + 4), background.contrasting (1.0f));
    EXPECT_EQ (probe.at (other.getX() + 4, other.getY() + 4), background);

    // Outline edges: top, bottom and left for tabs at the left, never the right.
    const juce::Colour outline (0xffbfbfbf);
    // These points sit on the back tab's top edge and left edge.
    EXPECT_EQ (probe.at (other.getX() + 20, other.getY()), outline);
    EXPECT_EQ (probe.at (other.getX(), other.getCentreY()), outline);
}

TEST (Drawing, DisabledKnobShowsDimmedTicksAndNoArc)
{
    ScopedTheme theme (VEX::ThemeId::light);
    const auto render = [] (bool enabled, double value)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (0.0, 10.0);
        knob.setValue (value, juce::dontSendNotification);
        knob.setEnabled (enabled);
        // The pointer's smoothed edges would pass for tick pixels: it is left out.
        knob.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
        knob.setSize (120, 140);
        return PixelProbe (OffscreenRenderer::render (knob));
    };
    // The strongest tick pixel: ticks are thin slanted lines, so few pixels are fully covered.
    const auto tickAlpha = [] (const PixelProbe& probe)
    {
        int alpha = 0;
        for (int y = 0; y < probe.getImage().getHeight(); ++y)
            for (int x = 0; x < probe.getImage().getWidth(); ++x)
                if (PixelProbe::isClose (probe.at (x, y).withAlpha ((juce::uint8) 255), juce::Colours::darkgrey, 3))
                    alpha = juce::jmax (alpha, (int) probe.at (x, y).getAlpha());
        return alpha;
    };

    // At the top of the range the arc covers the whole tick ring; at the bottom there is no arc.
    const auto arc = theme.getLookAndFeel().findColour (juce::Slider::rotarySliderFillColourId);
    // At full value, more than 50 pixels of the arc colour must appear when enabled. None may
    // appear when disabled.
    EXPECT_GT (render (true, 10.0).count (arc, 0), 50) << "the value arc";
    EXPECT_EQ (render (false, 10.0).count (arc, 0), 0);

    const auto enabledTicks = tickAlpha (render (true, 0.0));
    const auto disabledTicks = tickAlpha (render (false, 0.0));
    EXPECT_GT (enabledTicks, 60);
    EXPECT_GT (disabledTicks, 0);
    // Disabled ticks must still show, at no more than half the enabled tick alpha (plus 1 for
    // rounding).
    EXPECT_LE (disabledTicks, enabledTicks / 2 + 1) << "the ticks at half alpha";
}

TEST (Drawing, FaderThumbFollowsTheValue)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    const juce::Colour thumb (0xffa5a5a5);

    // In a 200-high fader the thumb's centre runs from 186 at value 0 to 14 at value 1: centre =
    // 186 - value x 172, so 0.5 gives 100. The track ends 14 pixels from each end, which matches a
    // thumb 28 high. Points are sampled 12 pixels right of the centre line.
    for (const auto& [value, centre] : {std::pair{1.0, 14}, std::pair{0.0, 186}, std::pair{0.5, 100}})
    {
        SCOPED_TRACE ("value " + std::to_string (value));
        juce::Slider fader (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
        fader.setRange (0.0, 1.0);
        fader.setValue (value, juce::dontSendNotification);
        fader.setSize (60, 200);
        const PixelProbe probe (OffscreenRenderer::render (fader));

        EXPECT_EQ (probe.at (30 + 12, centre), juce::Colours::black) << "the line across the thumb";
        EXPECT_EQ (probe.at (30 + 12, centre - 8), thumb);
        EXPECT_EQ (probe.at (30 + 12, centre + 8), thumb);
        EXPECT_NE (probe.at (30 + 12, centre - 20), thumb);
    }

    // A fader as high as its thumb keeps the thumb in place for every value.
    for (const double value : {0.0, 0.3, 1.0})
    {
        juce::Slider fader (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
        fader.setRange (0.0, 1.0);
        fader.setValue (value, juce::dontSendNotification);
        fader.setSize (60, 28);
        // At a height of 28 the thumb has no travel, so its black line stays at y 14 whatever the
        // value.
        EXPECT_EQ (PixelProbe (OffscreenRenderer::render (fader)).at (42, 14), juce::Colours::black);
    }
}

TEST (Drawing, SecondScaleDoublesThePicture)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    juce::TextButton button;
    button.getProperties().set ("style", 3);
    button.setSize (40, 40);
    // At scale 2 the 40 x 40 disc renders into 80 x 80 pixels, so its centre (20, 20) lands at
    // (40, 40).
    const PixelProbe probe (OffscreenRenderer::render (button, 2.0f));
    EXPECT_EQ (probe.getImage().getWidth(), 80);
    EXPECT_EQ (probe.at (40, 40), juce::Colour (0xff262626));
}
} // namespace

namespace
{
TEST (Drawing, BadValuesAndTinySlidersDrawNoUndefinedShapes)
{
    ScopedTheme theme (VEX::ThemeId::light);
    auto& lookAndFeel = theme.getLookAndFeel();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The knob sweeps from 1.25 pi to 2.75 pi, an arc of 1.5 pi.
    const auto start = 1.25f * juce::MathConstants<float>::pi, end = 2.75f * juce::MathConstants<float>::pi;

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.getProperties().set ("mode", 1);
    knob.getProperties().set ("style", "gradient");
    knob.setRange (-10.0, 0.0);
    knob.setSize (100, 100);

    // The cases are a NaN position at full size, and a normal position at full, 3 x 3 and zero
    // size. In none of them may a white pixel be drawn.
    for (const auto& [width, height, position] :
         {std::tuple{100, 100, nan}, std::tuple{100, 100, 0.5f}, std::tuple{3, 3, 0.5f}, std::tuple{0, 0, 0.5f}})
    {
        SCOPED_TRACE (std::to_string (width) + " x " + std::to_string (height));
        const PixelProbe probe (OffscreenRenderer::render (
            100, 100, 1.0f,
            [&] (juce::Graphics& g)
            { lookAndFeel.drawRotarySlider (g, 0, 0, width, height, position, start, end, knob); }));
        EXPECT_EQ (probe.count (juce::Colours::white), 0) << "no value arc";
    }

    juce::Slider fader (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    fader.setSize (60, 200);
    const PixelProbe probe (
        OffscreenRenderer::render (60, 200, 1.0f,
                                   [&] (juce::Graphics& g)
                                   {
                                       // The first call passes a NaN slider position. The second
                                       // passes zero height with a position outside the 0 to 200
                                       // range. Neither may draw any black, the colour of the
                                       // thumb's line in the fader test above.
                                       lookAndFeel.drawVerticalSlider (g, 0, 0, 60, 200, nan, 0.0f, 200.0f,
                                                                       juce::Slider::LinearBarVertical, fader);
                                       lookAndFeel.drawVerticalSlider (g, 0, 0, 60, 0, 10.0f, 0.0f, 200.0f,
                                                                       juce::Slider::LinearBarVertical, fader);
                                   }));
    EXPECT_EQ (probe.count (juce::Colours::black), 0) << "no thumb";
}
} // namespace
