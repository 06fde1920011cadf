#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the parts of a rotary knob go within the area the slider paints: caption sizes, the knob
    square, the value arc's width and radius and the caption boxes below the knob. */
class RotarySliderGeometry
{
public:
    RotarySliderGeometry (int x, int y, int width, int height, bool gradientStyle);

    /** The value arc by the slider's "mode": 1 from the top of the dial, 2 symmetric about the top
        and shrinking as the value grows, anything else from the start angle. Empty when the value
        is not a number or (modes 1 and 2) the range ends at 0. */
    juce::Path createValueArc (int mode, double value, double rangeStart, double rangeEnd, float startAngle,
                               float valueAngle) const;

    /** The smallest font height at which a caption is drawn: below it its digits would be about
        four pixels tall, which nobody reads, so a smaller knob leaves that caption out. */
    static constexpr float minimumReadableCaptionHeight = 10.0f;

    float minMaxCaptionHeight = 0.0f; ///< font height of the minimum and maximum captions
    float unitCaptionHeight = 0.0f;   ///< font height of the unit caption
    juce::Rectangle<float> knob;      ///< the square of the tick ring and disc
    juce::Point<float> centre;
    float radius = 0.0f;
    float lineWidth = 0.0f; ///< width of the value arc
    float arcRadius = 0.0f;
    juce::Rectangle<int> minCaption, maxCaption, unitCaption;
};
