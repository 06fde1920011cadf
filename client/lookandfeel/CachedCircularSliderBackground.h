#pragma once

#include "VexStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The tick ring and disc of one rotary knob, rendered once at the display's scale in a normal,
    a highlighted and (on first use) a dimmed version. */
class CachedCircularSliderBackground
{
public:
    CachedCircularSliderBackground (juce::Rectangle<float> bounds, float startAngle, float endAngle,
                                    juce::Colour discColour, float scale, VEX::SliderStyle style);

    /** True when this entry draws a knob of these key bounds, style and disc colour. */
    bool isCompatible (juce::Rectangle<float> bounds, VEX::SliderStyle style, juce::Colour discColour) const;

    void drawCachedBackground (juce::Graphics& g, bool enabled, bool highlighted);

    juce::Rectangle<float> getKeyBounds() const { return keyBounds; }
    float getScale() const { return scale; }
    const juce::Image& getImage() const { return normalImage; }

private:
    juce::Rectangle<float> drawBounds, keyBounds;
    float trackThickness = 0.0f, startAngle = 0.0f, endAngle = 0.0f, scale = 1.0f;
    VEX::SliderStyle style = VEX::SliderStyle::standard;
    juce::Image normalImage, dimmedImage, highlightedImage;
    juce::Colour discColour;
};
