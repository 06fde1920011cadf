#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The button colours that the mixer's channel strips share. Internal to the strips: the input and
    source controls and the strips' solo and mute buttons use them. Both read JUCE's default
    look-and-feel rather than the button's own, so their owners run them again from
    `lookAndFeelChanged` after a theme switch. Without a client theme they colour as the dark theme. */
namespace StripColourSchemes
{
/** The contrast ratio of two colours by their relative luminance, 1 to 21 (alpha ignored). */
double contrastRatio (juce::Colour, juce::Colour);

/** The smallest contrast of a caption to the fill beneath it. */
constexpr double readableContrast = 4.5;

/** The text colour itself when it reaches the readable contrast on the fill; otherwise the first
    shade on its way to black or white (whichever stands out more from the fill) that does. */
juce::Colour readableOn (juce::Colour text, juce::Colour fill);

/** Phantom power, instrument, solo and mute: background, texts and the on colour by theme. Texts
    that would not be readable on their fill are shaded until they are. */
void updateButtonsColourScheme (juce::TextButton&);

/** Boost and polarity: the mixer background and line colours, the on colours by theme; texts
    shaded as above. */
void updateGainBoostPolarityColourScheme (juce::TextButton&);

/** True when the default look-and-feel is a client theme other than the dark one. */
bool isLightTheme();
} // namespace StripColourSchemes
