#pragma once

#include "CachedCircularSliderBackground.h"
#include "CachedIcon.h"
#include "CachedVerticalSliderBackground.h"

#include <memory>
#include <vector>

/** Owns the look-and-feel's cached images of knob backgrounds, fader scales and icons, hands out a
    matching entry or renders a new one at the current scale. Message thread only. */
class CachedComponentsManager
{
public:
    void paintRotarySliderBackground (juce::Graphics& g, juce::Rectangle<float> bounds, float startAngle,
                                      float endAngle, const juce::Slider& slider, VEX::SliderStyle style,
                                      bool highlighted);
    void paintLinearVerticalSliderBackground (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Slider& slider,
                                              bool highlighted);
    void paintIcon (juce::Graphics& g, juce::Rectangle<float> bounds, VEX::IconStyle style);

    /** Forgets every cached image. */
    void releaseLayouts();

    /** Renders later images at this scale (anything not above 0 counts as 1) and forgets the
        cached ones. */
    void setScaling (float scale);
    float getScaling() const { return scale; }

    const std::vector<std::unique_ptr<CachedCircularSliderBackground>>& getRotaryEntries() const { return rotary; }
    const std::vector<std::unique_ptr<CachedVerticalSliderBackground>>& getFaderEntries() const { return faders; }
    const std::vector<std::unique_ptr<CachedIcon>>& getIconEntries() const { return icons; }

private:
    float scale = 1.0f;
    std::vector<std::unique_ptr<CachedCircularSliderBackground>> rotary;
    std::vector<std::unique_ptr<CachedVerticalSliderBackground>> faders;
    std::vector<std::unique_ptr<CachedIcon>> icons;
};
