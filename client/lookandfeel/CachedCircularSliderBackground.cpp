/*
 * Renders a rotary knob's background once, at the given scale, into a normal and a highlighted
 * image. A dimmed copy is made the first time the knob is drawn disabled. The constructor does all
 * the rendering, and isCompatible lets the manager find the entry again by logical bounds, style
 * and disc colour. drawCachedBackground then picks one of the images by the enabled and
 * highlighted flags.
 */
#include "CachedCircularSliderBackground.h"

#include "CacheImages.h"

CachedCircularSliderBackground::CachedCircularSliderBackground (juce::Rectangle<float> bounds, float startAngleToUse,
                                                                float endAngleToUse, juce::Colour discColourToUse,
                                                                float scaleToUse, VEX::SliderStyle styleToUse)
    : keyBounds (bounds)
    , startAngle (startAngleToUse)
    , endAngle (endAngleToUse)
    , scale (CacheImages::sanitiseScale (scaleToUse))
    , style (styleToUse)
    , discColour (discColourToUse)
{
    drawBounds = keyBounds * scale;
    const auto x = drawBounds.getX(), y = drawBounds.getY();
    const auto w = drawBounds.getWidth(), h = drawBounds.getHeight();
    const bool gradient = style == VEX::SliderStyle::gradient;

    // The images reach from the origin to the scaled bounds' far corner, so the knob's offset
    // within the component stays in the picture and drawScaled needs no translation.
    normalImage = CacheImages::createImage (x + w, y + h);
    highlightedImage = CacheImages::createImage (x + w, y + h);
    juce::Graphics normal (normalImage), highlighted (highlightedImage);

    // A quarter of the width caps the thickness: width 40 at scale 1 gives min(10, 6) = 6 for a
    // non-gradient knob.
    trackThickness = juce::jmin (w / 4.0f, (gradient ? 9.0f : 6.0f) * scale);

    // Tick ring: lines from the centre outwards, of which the disc later hides the inner part.
    const int numTicks = gradient ? 50 : 31;
    const auto tickColour = style == VEX::SliderStyle::whiteOnDark
                                ? juce::Colours::white
                                : juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Slider::trackColourId);
    const juce::Point<float> centre (x + w / 2.0f, y + h / 2.0f);
    const auto radius = w / 2.0f - 1.0f;
    normal.setColour (tickColour);
    highlighted.setColour (tickColour.contrasting (0.15f));

    for (int i = 0; i < numTicks; ++i)
    {
        // The ticks are spread evenly and include both end angles: with 31 ticks each step is a
        // thirtieth of the sweep.
        const auto angle = startAngle + (float) i * (endAngle - startAngle) / (float) (numTicks - 1);
        const auto end = centre.getPointOnCircumference (radius, angle);
        const juce::Line<float> tick (centre, end);
        normal.drawLine (tick, 1.0f);
        highlighted.drawLine (tick, 1.0f);
    }

    // The inset decides how much of each tick shows outside the disc: half the track for the
    // gradient style, and the track less one pixel otherwise.
    const auto inset = gradient ? trackThickness / 2.0f : trackThickness - 1.0f;
    const juce::Rectangle<float> disc (x + inset, y + inset, juce::jmax (w - 2.0f * inset, 0.0f),
                                       juce::jmax (h - 2.0f * inset, 0.0f));
    normal.setColour (discColour);
    normal.fillEllipse (disc);
    highlighted.setColour (discColour.contrasting (0.15f));
    highlighted.fillEllipse (disc);
}

bool CachedCircularSliderBackground::isCompatible (juce::Rectangle<float> bounds, VEX::SliderStyle styleToMatch,
                                                   juce::Colour discColourToMatch) const
{
    return bounds == keyBounds && styleToMatch == style && discColourToMatch == discColour;
}

void CachedCircularSliderBackground::drawCachedBackground (juce::Graphics& g, bool enabled, bool highlighted)
{
    if (!enabled)
    {
        if (!dimmedImage.isValid())
            dimmedImage = CacheImages::createDimmedCopy (normalImage);

        CacheImages::drawScaled (g, dimmedImage, scale);
        return;
    }

    CacheImages::drawScaled (g, highlighted ? highlightedImage : normalImage, scale);
}
