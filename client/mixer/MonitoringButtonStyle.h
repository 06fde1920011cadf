#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the mixer's round switches look when they are off: the monitoring section's buttons and
    the mixes' mute buttons show one state one way. Reads the default look-and-feel, so owners run
    it again from `lookAndFeelChanged` after a theme switch. */
namespace MonitoringButtonStyle
{
/** The off fill (white in the light theme, near black in the dark one) with a caption that reads
    on it, and a ring in the mixer's line colour, shaded until it stands out from `face`, where the
    button's fill when off or when on would be lost there. Run after the button's on fill is set. */
void applyOffStyle (juce::TextButton& button, juce::Colour face);
} // namespace MonitoringButtonStyle
