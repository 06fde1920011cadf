/*
 * Draws a scrolling history of peak levels. addMeterValue keeps the highest dB seen since the last
 * timer tick. Each tick pushes that peak onto the front of the list as a fraction of the 66 dB bar
 * range, trims the list and resets the peak. paint then draws one 3-pixel bar per entry, 4 pixels
 * apart from the right edge leftward, filled with a vertical gradient built in resized.
 */
#include "MeterTimeLineComponent.h"

#include "MeterLevels.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"

MeterTimeLineComponent::MeterTimeLineComponent()
    : juce::Component ("History Meter")
{
    startTimer (periodMs);
}

MeterTimeLineComponent::~MeterTimeLineComponent() = default;

void MeterTimeLineComponent::addMeterValue (float rawValue)
{
    const auto level = (float) MeterLevels::rawToDecibels ((double) rawValue);

    if (level > periodPeak)
        periodPeak = level;
}

void MeterTimeLineComponent::timerCallback()
{
    // A peak of -33 dB becomes 0.5. A tick with no values pushes the reset peak, which gives (-128
    // + 66) / 66, about -0.94, and paint skips negative fractions.
    points.push_front ((periodPeak + 66.0f) / 66.0f);

    // Drops the oldest points beyond what the last resized allowed; an 800-pixel width allows 201.
    while ((int) points.size() > juce::jmax (0, maximumPoints))
        points.pop_back();

    periodPeak = -128.0f;
    repaint();
}

void MeterTimeLineComponent::resized()
{
    const auto centre = (float) getWidth() / 2.0f;
    // Rebuilt on each resize, because the gradient runs from the bottom edge to the top and
    // depends on the height.
    gradient = std::make_unique<juce::ColourGradient> (
        findColour (VEX::meterTimeLineGradientStartColourId), centre, (float) getHeight(),
        findColour (VEX::meterTimeLineGradientEndColourId), centre, 0.0f, false);
    maximumPoints = getWidth() / 4 + 1;
}

juce::Colour MeterTimeLineComponent::getTrackColour() const
{
    // The track is the mix's face, unless the bars would not stand out on it at every height
    // (the light face and the yellow-to-red bars): then the meters' own dark background.
    const auto face = findColour (VEX::meterTimeLineBackgroundColourId);

    for (const auto id : {VEX::meterTimeLineGradientStartColourId, VEX::meterTimeLineGradientEndColourId})
        if (ColourContrast::ratio (findColour (id), face) < ColourContrast::visible)
            return findColour (VEX::meterBackgroundColourId);

    return face;
}

void MeterTimeLineComponent::paint (juce::Graphics& g)
{
    g.fillAll (getTrackColour());

    if (gradient == nullptr)
        return;

    g.setGradientFill (*gradient);
    const auto width = (float) getWidth(), height = (float) getHeight();
    int i = 0;

    for (const auto fraction : points)
    {
        if (fraction > 0.0f)
        {
            // The top is truncated to whole pixels. Fractions above 1, from levels above 0 dB, are
            // capped at the full height.
            const auto top = (float) (int) ((1.0f - juce::jmin (fraction, 1.0f)) * height);
            // Entry i is drawn 4 × i pixels left of the right edge, so the newest entry comes
            // first.
            g.fillRect (juce::Rectangle<float> (width - 4.0f * (float) i, top, 3.0f, height - top));
        }

        ++i;
    }
}
