#include "StripColourSchemes.h"

#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"

namespace StripColourSchemes
{
bool isLightTheme()
{
    auto* theme = dynamic_cast<VexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    return theme != nullptr && theme->getThemeId() != VEX::ThemeId (0);
}

void updateButtonsColourScheme (juce::TextButton& button)
{
    const bool light = isLightTheme();
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (light ? 0xFFECECECu : 0xFF141414u));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (light ? 0xFF757575u : 0xFFF1F1F1u));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (light ? 0xFF757575u : 0xFFF1F1F1u));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (light ? 0xFFECECECu : 0xFF575756u));
}

void updateGainBoostPolarityColourScheme (juce::TextButton& button)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const bool light = isLightTheme();
    button.setColour (juce::TextButton::buttonColourId, lookAndFeel.findColour (VEX::mixerBackgroundColourId));
    button.setColour (VEX::outlineColourId, lookAndFeel.findColour (VEX::mixerLineColourId));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF757575u));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (light ? 0xFF757575u : 0xFFF1F1F1u));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (light ? 0xFFF1F1F1u : 0xFF262626u));
}
} // namespace StripColourSchemes
