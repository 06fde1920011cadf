/*
 * Draws one meter of the main window's bridge: a segmented bar centred in the bar area, with the
 * meter's name below it. resized sets the bar area, and the base class supplies the lit height for
 * it.
 */
#include "MeterComponent.h"

#include "MeterLevels.h"
#include "lookandfeel/VexPalette.h"

MeterComponent::MeterComponent (shared::MeterDescription meterDescription, int meterIndex)
    : BaseMeterComponent (std::move (meterDescription), meterIndex)
{
    setName ("MeterComponent");
    // The main window's bridge is dark in both themes: its levels stay white, whatever level
    // colour the light theme gives the meters of its light panels.
    setColour (VEX::meterLevelColourId, VEX::white);
    nameLabel.setText (description.name, juce::dontSendNotification);
    nameLabel.setAccessible (false);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    nameLabel.setFont (juce::Font (12.0f).withTypefaceStyle ("SemiBold"));
    addAndMakeVisible (nameLabel);
}

MeterComponent::~MeterComponent() = default;

void MeterComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VEX::meterBackgroundColourId));
    // Unlit parts of the bar are painted black.
    MeterLevels::paintSegmentedBar (g, getLevelBounds(), getLitHeight(), juce::Colour (0xff000000),
                                    findColour (VEX::meterLevelColourId), findColour (VEX::meterPeakColourId));
}

juce::Rectangle<int> MeterComponent::getLevelBounds() const
{
    const auto area = getBarArea();
    // The bar is 14 % of the area's width, truncated. For example, a 50-pixel area gives a 7-pixel
    // bar that starts 21 pixels in.
    const auto barWidth = (int) ((float) area.getWidth() * 0.14f);
    return {area.getX() + (area.getWidth() - barWidth) / 2, area.getY(), barWidth, area.getHeight()};
}

void MeterComponent::resized()
{
    const auto width = getWidth();

    // Above 20 pixels wide, the name is 12 high from 30 pixels up and 40 % of the width below
    // that; at 25 pixels wide it is 10 high.
    if (width > 20)
        nameLabel.setFont (nameLabel.getFont().withHeight (width >= 30 ? 12.0f : (float) width * 0.4f));

    nameLabel.setVisible (width > 20);

    auto area = getLocalBounds();
    area.removeFromTop (8);
    // After an 8-pixel top margin, the bottom 25 pixels (or the whole area, if it is shorter) go
    // to the name and the rest to the bar.
    nameLabel.setBounds (area.removeFromBottom (juce::jmin (25, area.getHeight())));
    setBarArea (area);
}
