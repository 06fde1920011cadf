/*
 * Paints a round toggle in the look-and-feel's combo-box colours: a filled, outlined ring inset 1
 * px, and, while the button is on, a centred dot half the button's size.
 */
#include "RadioButton.h"

RadioButton::RadioButton (const juce::String& name)
    : juce::Button (name)
{
}

RadioButton::~RadioButton() = default;

void RadioButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto alpha = isEnabled() ? 1.0f : 0.5f;
    const auto bounds = getLocalBounds().toFloat();
    const auto ring = bounds.reduced (1.0f);

    g.setColour (findColour (juce::ComboBox::backgroundColourId).withMultipliedAlpha (alpha));
    g.fillEllipse (ring);
    g.setColour (findColour (juce::ComboBox::outlineColourId).withMultipliedAlpha (alpha));
    g.drawEllipse (ring, 1.0f);

    if (getToggleState())
    {
        g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (alpha));
        // Starting the dot at a quarter of each side centres it: a 24-px button gets a 12-px dot
        // at (6, 6).
        g.fillEllipse (bounds.getWidth() * 0.25f, bounds.getHeight() * 0.25f, bounds.getWidth() * 0.5f,
                       bounds.getHeight() * 0.5f);
    }
}
