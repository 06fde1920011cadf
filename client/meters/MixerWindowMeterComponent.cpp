/*
 * Draws one mixer meter as a segmented bar under a centred value label, both in a column 58% of
 * the component's width. The base class supplies the ballistics, the lit height and the label
 * text. This class recolours the label when the lit height reaches the upper segment and when the
 * look-and-feel changes.
 */
#include "MixerWindowMeterComponent.h"

#include "MeterLevels.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"

MixerWindowMeterComponent::MixerWindowMeterComponent (shared::MeterDescription meterDescription, int meterIndex, bool)
    : BaseMeterComponent (std::move (meterDescription), meterIndex)
{
    valueLabel.setAccessible (false);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (juce::Font (12.0f).withTypefaceStyle ("SemiBold"));
    valueLabel.setBorderSize (juce::BorderSize<int> (1));
    // Called here so that the label has its background and text colours before the first paint.
    lookAndFeelChanged();
    addAndMakeVisible (valueLabel);

    setOpaque (false);
    setBufferedToImage (true);
}

MixerWindowMeterComponent::~MixerWindowMeterComponent() = default;

void MixerWindowMeterComponent::lookAndFeelChanged()
{
    valueLabel.setColour (juce::Label::backgroundColourId, findColour (VEX::mixerMeterLabelBackgroundColourId));
    litHeightChanged();
}

void MixerWindowMeterComponent::resized()
{
    // Example: a 50 px wide meter gets a 29 px bar at x = 10.
    const auto barWidth = proportionOfWidth (0.58f);
    const auto barX = (getWidth() - barWidth) / 2;
    auto area = juce::Rectangle<int> (barX, 0, barWidth, getHeight());
    // The label takes the top 17 px and a 3 px gap follows; jmin keeps both within a short
    // component.
    valueLabel.setBounds (area.removeFromTop (juce::jmin (17, area.getHeight())));
    area.removeFromTop (juce::jmin (3, area.getHeight()));
    setBarArea (area);
    litHeightChanged();
}

void MixerWindowMeterComponent::paint (juce::Graphics& g)
{
    MeterLevels::paintSegmentedBar (g, getBarArea(), getLitHeight(), findColour (VEX::meterTrackColourId),
                                    findColour (VEX::meterLevelColourId), findColour (VEX::meterPeakColourId));
}

void MixerWindowMeterComponent::update()
{
    BaseMeterComponent::update();
    refreshValueLabel (valueLabel);
}

void MixerWindowMeterComponent::litHeightChanged()
{
    valueLabel.setColour (juce::Label::textColourId, reachesUpperSegment() ? findColour (VEX::meterPeakTextColourId)
                                                                           : findColour (VEX::meterLabelTextColourId));
}
