/*
 * Renders a fader's dB marks and captions once into an image at the given scale, then draws that
 * image or a dimmed copy made the first time the fader is drawn disabled. The constructor sizes
 * the image, reads the thumb radius and calls drawScale. The marks come from a fixed table and are
 * placed by the slider's own value-to-proportion mapping, so a skewed range puts each mark where
 * the thumb would stand at that value.
 */
#include "CachedVerticalSliderBackground.h"

#include "CacheImages.h"
#include "VexPalette.h"
#include "VexReadableColours.h"

#include <cmath>
#include <cstring>

namespace
{
// Marks with onShortFaders set appear on every fader; the others appear only on faders taller than
// shortFaderHeight.
struct Mark
{
    double value;
    const char* caption;
    bool onShortFaders;
};

// The last mark stands for silence, at the bottom of the scale.
const Mark marks[] = {{6.0, "+6", true},    {0.0, "0", true},
                      {-5.0, "-5", true},   {-10.0, "10", false},
                      {-15.0, "15", true},  {-20.0, "20", false},
                      {-30.0, "30", true},  {-40.0, "40", false},
                      {-50.0, "50", false}, {-127.0, "\xe2\x88\x9e", true}};
} // namespace

CachedVerticalSliderBackground::CachedVerticalSliderBackground (juce::Slider& slider, juce::Rectangle<float> bounds,
                                                                float scaleToUse)
    : keyBounds (bounds)
    , scale (CacheImages::sanitiseScale (scaleToUse))
{
    drawBounds = keyBounds * scale;
    // The image is sized to the scaled bounds' far corner, so the fader's offset is kept in the
    // image.
    normalImage = CacheImages::createImage (drawBounds.getRight(), drawBounds.getBottom());
    thumbRadius = juce::LookAndFeel::getDefaultLookAndFeel().getSliderThumbRadius (slider);
    drawScale (slider);
}

void CachedVerticalSliderBackground::drawScale (juce::Slider& slider)
{
    juce::Graphics g (normalImage);
    const auto s = scale;
    const auto imageWidth = normalImage.getWidth();
    const auto imageHeight = (float) normalImage.getHeight();
    const auto halfWidth = imageWidth / 2;
    const bool allMarks = keyBounds.getHeight() > shortFaderHeight;
    const auto lastIndex = (int) std::size (marks) - 1;

    g.setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (VEX::captionColourId));

    for (int i = 0; i <= lastIndex; ++i)
    {
        const auto& mark = marks[i];

        // A mark outside the fader's range has no place on its scale.
        if (!(allMarks || mark.onShortFaders) || mark.value < slider.getMinimum() || mark.value > slider.getMaximum())
            continue;

        const auto proportion = (float) slider.valueToProportionOfLength (mark.value);
        // 14 logical pixels stay free above and below the marks: an image height of 300 at scale 1
        // gives y 14 for proportion 1 and y 286 for proportion 0.
        const auto y = (1.0f - proportion) * (imageHeight - 28.0f * s) + 14.0f * s;

        // A non-finite position has no pixel row, so that mark is skipped.
        if (!std::isfinite (y))
            continue;

        // The bottom mark's caption is drawn 8 logical pixels taller than the others.
        const auto fontHeight = i == lastIndex ? 13.5f * s + 8.0f * s : 13.5f * s;
        // Semibold: the regular weight's strokes never show the scale's colour at this size.
        g.setFont (juce::Font (fontHeight).withTypefaceStyle ("SemiBold"));
        g.drawHorizontalLine ((int) y, (float) halfWidth - 10.0f * s, (float) halfWidth + 10.0f * s);
        g.drawText (juce::String::fromUTF8 (mark.caption, (int) std::strlen (mark.caption)),
                    juce::Rectangle<float> (0.0f, y - fontHeight / 2.0f, (float) halfWidth - 17.5f * s, fontHeight),
                    juce::Justification::centred, true);
    }
}

void CachedVerticalSliderBackground::drawCachedBackground (juce::Graphics& g, bool enabled, bool)
{
    if (!enabled)
    {
        if (!dimmedImage.isValid())
            dimmedImage = CacheImages::createDimmedCopy (normalImage);

        CacheImages::drawScaled (g, dimmedImage, scale);
        return;
    }

    CacheImages::drawScaled (g, normalImage, scale);
}
