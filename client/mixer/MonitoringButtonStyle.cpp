#include "MonitoringButtonStyle.h"

#include "StripColourSchemes.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"

namespace MonitoringButtonStyle
{
void applyOffStyle (juce::TextButton& button, juce::Colour face)
{
    const bool light = StripColourSchemes::isLightTheme();
    const juce::Colour off (light ? 0xFFFFFFFFu : 0xFF0E0E0Eu);
    button.setColour (juce::TextButton::buttonColourId, off);

    // The light theme's caption takes its button caption colour: a mid grey's thin strokes on a
    // small round button show lighter still.
    const auto& theme = juce::LookAndFeel::getDefaultLookAndFeel();
    button.setColour (juce::TextButton::textColourOffId,
                      ColourContrast::readableOn (light ? theme.findColour (juce::TextButton::textColourOffId)
                                                        : juce::Colour (0xFFF0F0F0u),
                                                  off));

    // A button whose fill does not stand out from the face (white on the light theme's pale
    // greys, near black on the dark ones) is ringed, in the mixer's line colour shaded until a
    // one-pixel ring stands out.
    const auto lost = [&button, face] (int fillId)
    { return ColourContrast::ratio (button.findColour (fillId), face) < ColourContrast::visible; };

    if (lost (juce::TextButton::buttonColourId) || lost (juce::TextButton::buttonOnColourId))
        button.setColour (VEX::outlineColourId,
                          ColourContrast::readableOn (button.findColour (VEX::mixerLineColourId), face));
    else
        button.removeColour (VEX::outlineColourId);
}
} // namespace MonitoringButtonStyle
