/*
 * Sizes and places a knob's caption from the knob's bounds each time the knob moves or resizes.
 */
#include "SliderLabel.h"

SliderLabel::SliderLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
    setBorderSize ({});
}

float SliderLabel::getTextHeightForKnob (int knobHeight)
{
    // For example, a 100-pixel knob gives 12, a 50-pixel knob gives 8 (6 raised to the minimum),
    // and a 300-pixel knob gives 26 (36 capped).
    return juce::jmin (26.0f, juce::jmax (8.0f, 0.12f * (float) knobHeight));
}

void SliderLabel::componentMovedOrResized (juce::Component& knob, bool, bool)
{
    const auto captionFont = getLookAndFeel().getLabelFont (*this).withExtraKerningFactor (0.12f).withHeight (
        getTextHeightForKnob (knob.getHeight()));
    setFont (captionFont);
    setBounds (knob.getX(), knob.getY() - 10, knob.getWidth(), juce::roundToInt (captionFont.getHeight()));
}
