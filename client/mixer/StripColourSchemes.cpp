#include "StripColourSchemes.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"

namespace StripColourSchemes
{
namespace
{
/** Sets the off and on text colours, each readable on the fill it is drawn on. */
void setTexts (juce::TextButton& button, juce::Colour off, juce::Colour on)
{
    button.setColour (juce::TextButton::textColourOffId,
                      ColourContrast::readableOn (off, button.findColour (juce::TextButton::buttonColourId)));
    button.setColour (juce::TextButton::textColourOnId,
                      ColourContrast::readableOn (on, button.findColour (juce::TextButton::buttonOnColourId)));
}
} // namespace

bool isLightTheme()
{
    auto* theme = dynamic_cast<VexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    return theme != nullptr && theme->getThemeId() != VEX::ThemeId (0);
}

/** The light theme's "on" fill and caption of a button that is off: a muted strip shows the same
    dark fill as a muted mix or output, and the thin captions of buttons that are off the theme's
    dark caption colour. */
juce::Colour lightOnFill()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextButton::buttonOnColourId);
}

juce::Colour lightCaptionOff()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextButton::textColourOffId);
}

void updateButtonsColourScheme (juce::TextButton& button)
{
    const bool light = isLightTheme();
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (light ? 0xFFECECECu : 0xFF141414u));
    button.setColour (juce::TextButton::buttonOnColourId, light ? lightOnFill() : juce::Colour (0xFFF1F1F1u));
    setTexts (button, light ? lightCaptionOff() : juce::Colour (0xFFF1F1F1u),
              light ? juce::Colour (0xFFECECECu) : VEX::black);
}

void updateGainBoostPolarityColourScheme (juce::TextButton& button)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const bool light = isLightTheme();
    button.setColour (juce::TextButton::buttonColourId, lookAndFeel.findColour (VEX::mixerBackgroundColourId));
    button.setColour (VEX::outlineColourId, lookAndFeel.findColour (VEX::mixerLineColourId));
    button.setColour (juce::TextButton::buttonOnColourId, light ? lightOnFill() : juce::Colour (0xFFF1F1F1u));
    setTexts (button, light ? lightCaptionOff() : juce::Colour (0xFFF1F1F1u),
              juce::Colour (light ? 0xFFF1F1F1u : 0xFF262626u));
}
} // namespace StripColourSchemes
