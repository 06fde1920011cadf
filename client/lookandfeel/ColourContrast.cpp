/*
 * Computes sRGB relative luminance and contrast ratios, then searches for colours that reach a
 * given ratio. readableOn steps a shade lighter or darker, withReadableAlpha raises an alpha, and
 * greyBetween scans all 256 greys.
 */
#include "ColourContrast.h"

#include <cmath>

namespace ColourContrast
{
double luminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto c = channel / 255.0;
        // The sRGB transfer curve: channel 128 gives c of about 0.502 and a linear value of about
        // 0.216.
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

double ratio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    // Adding 0.05 to both terms keeps black from dividing by zero: black on white gives 1.05 /
    // 0.05 = 21.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Colour readableOn (juce::Colour wanted, juce::Colour background, double minimum)
{
    // Backgrounds darker than luminance 0.18 get lighter shades, and all others get darker ones.
    const auto lighter = luminance (background) < 0.18;
    auto colour = wanted.withAlpha (1.0f);

    // Small steps keep the shade as close to the wish as the contrast allows.
    for (int step = 0; step < 100 && ratio (colour, background) < minimum; ++step)
        colour = lighter ? colour.brighter (0.02f) : colour.darker (0.02f);

    // If 100 steps still fall short, the extreme, white or black, is used.
    if (ratio (colour, background) < minimum)
        colour = lighter ? juce::Colours::white : juce::Colours::black;

    return colour.withAlpha (wanted.getAlpha());
}

juce::Colour withReadableAlpha (juce::Colour text, juce::Colour background, float wanted, double minimum)
{
    auto alpha = juce::jlimit (0.0f, 1.0f, wanted);
    const auto opaqueBackground = background.withAlpha (1.0f);

    while (alpha < 1.0f &&
           ratio (opaqueBackground.overlaidWith (text.withMultipliedAlpha (alpha)), opaqueBackground) < minimum)
        alpha = juce::jmin (1.0f, alpha + 0.01f);

    return text.withMultipliedAlpha (alpha);
}

juce::Colour greyBetween (juce::Colour a, juce::Colour b)
{
    // Equal contrasts meet where the grey's luminance (plus the flare term) is the geometric mean
    // of the two.
    const auto wanted = std::sqrt ((luminance (a) + 0.05) * (luminance (b) + 0.05)) - 0.05;
    auto best = juce::Colours::black;

    // For black and white the wanted luminance is about 0.179, which gives each side a ratio near
    // 4.58.
    for (int level = 0; level < 256; ++level)
    {
        const auto channel = (juce::uint8) level;
        const juce::Colour grey (channel, channel, channel);

        if (std::abs (luminance (grey) - wanted) < std::abs (luminance (best) - wanted))
            best = grey;
    }

    return best;
}
} // namespace ColourContrast
