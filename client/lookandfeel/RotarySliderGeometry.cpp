/*
 * Lays out a rotary slider within its integer paint area. The constructor derives the caption
 * heights from the height, fits the largest square knob into what is left after a 5-pixel margin
 * and the caption band, and places three caption boxes. createValueArc then draws the value arc at
 * that knob's arcRadius.
 */
#include "RotarySliderGeometry.h"

#include <cmath>

RotarySliderGeometry::RotarySliderGeometry (int x, int y, int width, int height, bool gradientStyle)
{
    const auto h = (float) height;
    // Both caption heights follow the height within fixed limits: a height of 100 gives 8 and 10.
    minMaxCaptionHeight = juce::jlimit (7.0f, 20.0f, 0.08f * h);
    unitCaptionHeight = juce::jlimit (9.0f, 24.0f, 0.10f * h);
    const auto captionBand = minMaxCaptionHeight + unitCaptionHeight - 5.0f;

    const auto innerHeight = juce::jmax (h - 10.0f, 0.0f);
    const auto areaWidth = juce::jmax ((float) width - 10.0f, 0.0f);
    const auto areaHeight = juce::jmax (innerHeight - (minMaxCaptionHeight + unitCaptionHeight - 10.0f), 0.0f);
    const auto side = juce::jmin (areaWidth, areaHeight);
    knob = {(float) x + 5.0f + (areaWidth - side) / 2.0f, (float) y + 5.0f + (areaHeight - side) / 2.0f, side, side};
    radius = side / 2.0f;
    centre = knob.getCentre();
    // A width and height of 100 give side 82, radius 41, line width max(min(4.92, 9), 5.8) = 5.8
    // and arc radius 38.1 for the non-gradient style.
    lineWidth = juce::jmax (juce::jmin (0.12f * radius, 9.0f), gradientStyle ? 5.0f : 5.8f);
    arcRadius = radius - lineWidth / 2.0f;

    // The captions share a band at the bottom: minimum at the left, maximum at the right, unit
    // centred below them.
    const auto bottom = (float) y + 5.0f + innerHeight;
    const auto band = juce::jmin (innerHeight, captionBand);
    // When the captions need more than the inner height, the band is centred on the inner area.
    const auto top = juce::roundToInt (bottom - band + (band - captionBand) / 2.0f);
    const auto left = juce::roundToInt (knob.getX());
    const auto bandHeight = juce::roundToInt (captionBand);
    const auto captionWidth = juce::roundToInt (0.375f * side);
    const auto maxWidth = juce::roundToInt (juce::jmin (0.625f * side, 0.375f * side));
    minCaption = {left, top, captionWidth, bandHeight};
    maxCaption = {juce::roundToInt (knob.getRight()) - maxWidth, top, maxWidth, bandHeight};
    unitCaption = {left, top, juce::roundToInt (side), bandHeight};
}

juce::Path RotarySliderGeometry::createValueArc (int mode, double value, double rangeStart, double rangeEnd,
                                                 float startAngle, float valueAngle) const
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    juce::Path arc;

    if (!std::isfinite (value) || !std::isfinite (valueAngle) || !std::isfinite (startAngle))
        return arc;

    auto from = startAngle, to = valueAngle;

    if (mode == 1 || mode == 2)
    {
        // Both modes measure the value against the end of the range: a range ending at 0 has no arc.
        if (rangeEnd == 0.0 || !std::isfinite (rangeStart) || !std::isfinite (rangeEnd))
            return arc;

        if (mode == 1)
        {
            const bool negative = value / rangeEnd < 0.0;
            // Angle 2π is the top of the dial, so the arc runs from the top to the value, or back
            // from the value to the top when the value's sign is opposite to the range end's.
            from = negative ? valueAngle : twoPi;
            to = negative ? twoPi : valueAngle;
        }
        else
        {
            // k is 1 at the range start and 0 at its end: a range of 0 to 10 with value 5 gives k
            // 0.5, and a start angle of 1.25π then gives d = 0.375π.
            const auto k = (float) (rangeStart / rangeEnd + 1.0 - value / rangeEnd);
            const auto d = std::abs (twoPi - startAngle) * k;
            from = -d;
            to = d;
        }
    }

    if (std::isfinite (from) && std::isfinite (to) && arcRadius > 0.0f)
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);

    return arc;
}
