/*
 * Computes contrast ratios from sRGB relative luminance and uses them to pick button text colours
 * that stay readable on their fills. The two scheme functions set the fill colours first, and
 * setTexts then reads those fills back from the button. So a fill must be set before the texts are
 * chosen for it.
 */
#include "StripColourSchemes.h"

#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"

#include <cmath>

namespace StripColourSchemes
{
namespace
{
double relativeLuminance (juce::Colour colour)
{
    auto channel = [] (juce::uint8 value)
    {
        const double v = value / 255.0;
        // Linearises one 8-bit sRGB channel: low values scale linearly, higher ones follow the 2.4
        // power curve.
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) +
           0.0722 * channel (colour.getBlue());
}

/** Sets the off and on text colours, each readable on the fill it is drawn on. */
void setTexts (juce::TextButton& button, juce::Colour off, juce::Colour on)
{
    button.setColour (juce::TextButton::textColourOffId,
                      readableOn (off, button.findColour (juce::TextButton::buttonColourId)));
    button.setColour (juce::TextButton::textColourOnId,
                      readableOn (on, button.findColour (juce::TextButton::buttonOnColourId)));
}
} // namespace

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    // Adding 0.05 keeps the ratio finite for black: black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Colour readableOn (juce::Colour text, juce::Colour fill)
{
    if (contrastRatio (text, fill) >= readableContrast)
        return text;

    // The extreme is whichever of black or white contrasts more with the fill; a black fill picks
    // white.
    const auto extreme = contrastRatio (juce::Colours::black, fill) > contrastRatio (juce::Colours::white, fill)
                             ? juce::Colours::black
                             : juce::Colours::white;

    // Moves the text towards the extreme in 5% steps, keeping the text's alpha, and returns the
    // first shade that reaches the readable contrast. If none does, the opaque extreme is
    // returned.
    for (int step = 1; step <= 20; ++step)
    {
        const auto shade = text.interpolatedWith (extreme.withAlpha (text.getFloatAlpha()), (float) step / 20.0f);

        if (contrastRatio (shade, fill) >= readableContrast)
            return shade;
    }

    return extreme;
}

bool isLightTheme()
{
    auto* theme = dynamic_cast<VexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    // Any theme id other than 0 counts as light; a default look-and-feel that is not a
    // VexLookAndFeel counts as dark.
    return theme != nullptr && theme->getThemeId() != VEX::ThemeId (0);
}

void updateButtonsColourScheme (juce::TextButton& button)
{
    const bool light = isLightTheme();
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (light ? 0xFFECECECu : 0xFF141414u));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (light ? 0xFF757575u : 0xFFF1F1F1u));
    setTexts (button, juce::Colour (light ? 0xFF757575u : 0xFFF1F1F1u),
              juce::Colour (light ? 0xFFECECECu : 0xFF575756u));
}

void updateGainBoostPolarityColourScheme (juce::TextButton& button)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const bool light = isLightTheme();
    button.setColour (juce::TextButton::buttonColourId, lookAndFeel.findColour (VEX::mixerBackgroundColourId));
    button.setColour (VEX::outlineColourId, lookAndFeel.findColour (VEX::mixerLineColourId));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (light ? 0xFF757575u : 0xFFF1F1F1u));
    setTexts (button, juce::Colour (0xFF757575u), juce::Colour (light ? 0xFFF1F1F1u : 0xFF262626u));
}
} // namespace StripColourSchemes
