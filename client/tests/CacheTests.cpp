// The image caches: entries per paint, scale handling, fader marks and icon entries.

#include "lookandfeel/CachedComponentsManager.h"
#include "lookandfeel/CachedIcon.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::OffscreenRenderer;
using corvane::test::ScopedTheme;

// Builds a vertical bar fader with no text box, 60 pixels wide and as tall as asked, so the tests
// can vary the height alone and watch how many scale marks the cached image gets.
std::unique_ptr<juce::Slider> createFader (int height)
{
    auto fader = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    fader->setRange (-127.0, 6.0);
    // With the skew set from the midpoint, -20 dB sits halfway along the travel instead of at the
    // linear centre of the -127 to 6 range.
    fader->setSkewFactorFromMidPoint (-20.0);
    fader->setSize (60, height);
    return fader;
}

/** The rows of an image column where a run of visible pixels starts: one per scale mark. */
int countMarks (const juce::Image& image, int x)
{
    int marks = 0;
    bool inMark = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const bool visible = image.getPixelAt (x, y).getAlpha() > 0;
        // A mark counts only on the step from a transparent row to a visible one, so a mark
        // several rows thick counts once; for the alphas 0,5,5,0,7 the result is 2, and an empty
        // column gives 0.
        marks += visible && !inMark ? 1 : 0;
        inMark = visible;
    }

    return marks;
}

TEST (ImageCaches, EachKnobPaintRendersOneFreshEntry)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    auto& caches = theme.getLookAndFeel().getCachedComponentsManager();
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setSize (100, 120);

    OffscreenRenderer::render (knob);
    ASSERT_EQ (caches.getRotaryEntries().size(), 1u);
    const auto* first = caches.getRotaryEntries().front().get();
    // The image is as wide as the key's right edge, so it spans from x = 0 to the right side of
    // the knob bounds, not just the knob's own width.
    EXPECT_EQ (first->getImage().getWidth(), (int) first->getKeyBounds().getRight());

    OffscreenRenderer::render (knob);
    // Rendering the same knob again still leaves a single rotary entry rather than two, because
    // the layout pass empties the caches before the paint.
    EXPECT_EQ (caches.getRotaryEntries().size(), 1u) << "every layout request empties the caches";
}

TEST (ImageCaches, ScaleNotAboveZeroCountsAsOne)
{
    CachedComponentsManager caches;

    // Zero, a negative scale and NaN all read back as 1; NaN fails every comparison, so only a
    // check that the scale is above zero turns it into 1.
    for (const float scale : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        caches.setScaling (scale);
        EXPECT_FLOAT_EQ (caches.getScaling(), 1.0f);
    }

    // An entry built straight from 50 by 50 bounds reports scale 1 and an image 50 pixels wide.
    const CachedCircularSliderBackground entry ({0.0f, 0.0f, 50.0f, 50.0f}, 0.0f, 1.0f, juce::Colours::grey, 0.0f,
                                                VEX::SliderStyle::standard);
    EXPECT_FLOAT_EQ (entry.getScale(), 1.0f);
    EXPECT_EQ (entry.getImage().getWidth(), 50);
}

TEST (ImageCaches, SetScalingEmptiesTheListsAndDoublesImageSizes)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    auto& lookAndFeel = theme.getLookAndFeel();
    auto& caches = lookAndFeel.getCachedComponentsManager();
    auto fader = createFader (200);

    OffscreenRenderer::render (*fader);
    ASSERT_EQ (caches.getFaderEntries().size(), 1u);
    const auto normalSize = caches.getFaderEntries().front()->getImage().getBounds();

    // Scaling is set on the look-and-feel, and all three lists (faders, knobs and icons) come back
    // empty together.
    lookAndFeel.setScaling (2.0f);
    EXPECT_TRUE (caches.getFaderEntries().empty());
    EXPECT_TRUE (caches.getRotaryEntries().empty());
    EXPECT_TRUE (caches.getIconEntries().empty());

    OffscreenRenderer::render (*fader);
    ASSERT_EQ (caches.getFaderEntries().size(), 1u);
    const auto doubledSize = caches.getFaderEntries().front()->getImage().getBounds();
    // At scale 2 a W by H fader image is rebuilt as 2W by 2H.
    EXPECT_EQ (doubledSize.getWidth(), 2 * normalSize.getWidth());
    EXPECT_EQ (doubledSize.getHeight(), 2 * normalSize.getHeight());

    // Unlike the knob, a second fader paint finds its entry again instead of adding one.
    OffscreenRenderer::render (*fader);
    EXPECT_EQ (caches.getFaderEntries().size(), 1u) << "a fader reuses its entry";
}

TEST (ImageCaches, ShortFadersShowSixMarksTallOnesTen)
{
    ScopedTheme theme (VEX::ThemeId::light);
    auto& caches = theme.getLookAndFeel().getCachedComponentsManager();

    // Heights of 200 and 250 give 6 marks and 300 gives 10, so the switch to ten marks lies above
    // 250 and at or below 300.
    for (const auto& [height, marks] : {std::pair{200, 6}, std::pair{250, 6}, std::pair{300, 10}})
    {
        SCOPED_TRACE ("fader height " + std::to_string (height));
        // Emptying the caches first means the one fader entry checked below belongs to this
        // height.
        caches.releaseLayouts();
        auto fader = createFader (height);
        OffscreenRenderer::render (*fader);
        ASSERT_EQ (caches.getFaderEntries().size(), 1u);
        const auto& image = caches.getFaderEntries().front()->getImage();
        EXPECT_EQ (countMarks (image, image.getWidth() / 2 + 5), marks);
    }
}

TEST (ImageCaches, AnIconEntryMovesToWhereItIsDrawn)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    CachedComponentsManager caches;
    juce::Image image (juce::Image::ARGB, 300, 300, true);
    juce::Graphics g (image);

    // The second paint has the same style and size at another position, so the single entry is
    // reused and its key moves to the new place.
    caches.paintIcon (g, {10.0f, 10.0f, 40.0f, 90.0f}, VEX::IconStyle::referenceHead);
    caches.paintIcon (g, {120.0f, 30.0f, 40.0f, 90.0f}, VEX::IconStyle::referenceHead);
    ASSERT_EQ (caches.getIconEntries().size(), 1u);
    EXPECT_EQ (caches.getIconEntries().front()->getKeyBounds(), juce::Rectangle<float> (120.0f, 30.0f, 40.0f, 90.0f));
    EXPECT_EQ (caches.getIconEntries().front()->getTheme(), VEX::ThemeId::dark);

    // A width of 60 instead of 40 does not match the stored key, so a second entry is made.
    caches.paintIcon (g, {10.0f, 10.0f, 60.0f, 90.0f}, VEX::IconStyle::referenceHead);
    EXPECT_EQ (caches.getIconEntries().size(), 2u);

    // Both draws of the first entry left the figure on the picture.
    EXPECT_GT (image.getPixelAt (30, 25).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (140, 45).getAlpha(), 0);

    // Nothing to draw: no entry and no image of zero size.
    caches.paintIcon (g, {0.0f, 0.0f, 0.0f, 90.0f}, VEX::IconStyle::referenceHead);
    // A zero width and a NaN width both add no entry; the count stays at 2.
    caches.paintIcon (g, {0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 9.0f}, VEX::IconStyle::referenceHead);
    EXPECT_EQ (caches.getIconEntries().size(), 2u);
}
} // namespace

namespace
{
TEST (ImageCaches, TheListenerFigureShowsOnEitherThemeWithItsCaptionInsideThePicture)
{
    const std::pair<VEX::ThemeId, juce::Colour> cases[] = {{VEX::ThemeId::dark, juce::Colours::white},
                                                           {VEX::ThemeId::light, juce::Colour (0xff575756)}};

    for (const auto& [theme, figureColour] : cases)
    {
        SCOPED_TRACE ((int) theme);
        // The icon is built directly at 40 by 90 for each theme; the figure must be white on the
        // dark theme and the listed grey on the light one.
        const CachedIcon icon ({0.0f, 0.0f, 40.0f, 90.0f}, VEX::IconStyle::referenceHead, 1.0f, theme);
        const auto& image = icon.getImage();
        ASSERT_EQ (image.getHeight(), 90);

        // The head: the first opaque pixel down the middle, a few rows into it.
        int top = 0;
        // The scan goes down x = 20, the middle of a 40-pixel icon; if the column holds no opaque
        // pixel, top reaches the image height.
        while (top < image.getHeight() && image.getPixelAt (20, top).getAlpha() == 0)
            ++top;
        // Five rows into the figure the colour must match exactly, so the assertion first makes
        // sure that row exists.
        ASSERT_LT (top + 5, image.getHeight());
        EXPECT_EQ (image.getPixelAt (20, top + 5), figureColour);

        // The caption stands in the bottom rows and ends above the last one.
        auto opaqueInRow = [&image] (int y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
            return false;
        };

        bool captionShown = false;
        // For a 90-pixel icon this looks at rows 74 to 88 for any opaque pixel, while row 89 must
        // stay fully transparent.
        for (int y = image.getHeight() - 16; y < image.getHeight() - 1; ++y)
            captionShown = captionShown || opaqueInRow (y);

        EXPECT_TRUE (captionShown);
        EXPECT_FALSE (opaqueInRow (image.getHeight() - 1)) << "the caption is cut off";
    }
}
} // namespace
