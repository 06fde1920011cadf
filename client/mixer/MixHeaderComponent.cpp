/*
 * Draws the collapsed row of one mix: its name on the left and, when the tree has a mute
 * parameter, a mute button in the same column as the expanded face's button. lookAndFeelChanged
 * sets the colours and also runs once from the constructor.
 */
#include "MixHeaderComponent.h"

#include "MixFace.h"
#include "MonitoringButtonStyle.h"
#include "TabAccessibilityHandler.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"

MixHeaderComponent::MixHeaderComponent (juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> service)
    : index (MixFace::readIndex (mix))
{
    MixFace::nameFace (*this, nameLabel, mix);
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);

    MixFace::addMuteButton (*this, muteButton, mix, std::move (service));
    lookAndFeelChanged();
}

MixHeaderComponent::~MixHeaderComponent() = default;

void MixHeaderComponent::lookAndFeelChanged()
{
    const auto face = findColour (VEX::mixHeaderBackgroundColourId);
    // Shaded where the theme's label colour would not read on the header.
    nameLabel.setColour (juce::Label::textColourId,
                         ColourContrast::readableOn (findColour (VEX::mixerLabelTextColourId), face));
    MonitoringButtonStyle::applyOffStyle (muteButton, face);
}

void MixHeaderComponent::paint (juce::Graphics& g)
{
    MixFace::paintFace (g, *this, VEX::mixHeaderBackgroundColourId);
}

void MixHeaderComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int a = juce::jmin (w, 90);
    // Traced at 385 by 50: a is 90, and r is 260 after the 35-pixel right margin. The name spans x
    // 90 to 270, and the button sits at (292, 2), the same x as the expanded face's button.
    const int r = w - a - juce::jmin (w - a, 35);
    const int c = juce::jmin (r, 80);
    nameLabel.setBounds (a, 0, r - c, h);
    muteButton.setBounds (a + r - c + (c - 45) / 2 + 5, (h - 45) / 2, 45, 45);
}

std::unique_ptr<juce::AccessibilityHandler> MixHeaderComponent::createAccessibilityHandler()
{
    return std::make_unique<TabAccessibilityHandler> (*this, false);
}
