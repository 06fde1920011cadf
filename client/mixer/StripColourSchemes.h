#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The button colours that the mixer's channel strips share. Internal to the strips: the input and
    source controls and the strips' solo and mute buttons use them. Both read JUCE's default
    look-and-feel rather than the button's own, so their owners run them again from
    `lookAndFeelChanged` after a theme switch. Without a client theme they colour as the dark theme. */
namespace StripColourSchemes
{
/** Phantom power, instrument, solo and mute: background, texts and the on colour by theme. Texts
    that would not be readable on their fill are shaded until they are. */
void updateButtonsColourScheme (juce::TextButton&);

/** Boost and polarity: the mixer background and line colours, the on colours by theme; texts
    shaded as above. */
void updateGainBoostPolarityColourScheme (juce::TextButton&);

/** True when the default look-and-feel is a client theme other than the dark one. */
bool isLightTheme();
} // namespace StripColourSchemes
