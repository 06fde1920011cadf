#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dB scale beside one vertical fader, rendered once at the display's scale, with a dimmed
    version made on first use. */
class CachedVerticalSliderBackground
{
public:
    CachedVerticalSliderBackground (juce::Slider& slider, juce::Rectangle<float> bounds, float scale);

    /** True when this entry was rendered for these key bounds. */
    bool isCompatible (juce::Rectangle<float> bounds) const { return bounds == keyBounds; }

    /** Draws the scale; the highlighted flag changes nothing. */
    void drawCachedBackground (juce::Graphics& g, bool enabled, bool highlighted);

    juce::Rectangle<float> getKeyBounds() const { return keyBounds; }
    float getScale() const { return scale; }
    const juce::Image& getImage() const { return normalImage; }

    /** Faders up to this height (in logical pixels) show only some of the marks. */
    static constexpr float shortFaderHeight = 250.0f;

private:
    void drawScale (juce::Slider& slider);

    juce::Rectangle<float> drawBounds, keyBounds;
    float scale = 1.0f;
    int thumbRadius = 14;
    juce::Image normalImage, dimmedImage;
};
