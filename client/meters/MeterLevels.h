#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The level arithmetic and the segmented bar that every meter of the client shares. */
namespace MeterLevels
{
/** The level of silence, and the lowest level a meter ever holds, in dB. */
constexpr double silence = -128.0;

/** The level at the bottom of a bar; 0 dB is the top. */
constexpr double barRange = 66.0;

/** A raw level from the device service (0..65535, linear, 65535 full scale) in dB:
    max(-128, 20 log10(v / 65535)) with v the value as a whole number. Text, negatives and anything
    that is not a finite number count as 0, so the result is always finite. */
double rawToDecibels (const juce::var& raw);
double rawToDecibels (double raw);

/** The lit part of a bar `height` pixels high at `level` dB: trunc(height (level + 66) / 66)
    within 0..height. */
int litHeight (double level, int height);

/** The value text of a level: its whole part, truncated toward zero. */
juce::String valueText (double level);

/** The fractions of a bar's height where the lower and the upper segment end. */
constexpr float lowerSegmentLimit = 0.92f;
constexpr float upperSegmentLimit = 1.0f;

/** The height where the lower segment of a bar `height` pixels high ends. */
int lowerSegmentTop (int height);

/** Draws a bar in `bar` with `lit` pixels lit from the bottom: the lower segment up to 92 % of
    the height, the upper segment above it, the rest in the empty colour. */
void paintSegmentedBar (juce::Graphics& g, juce::Rectangle<int> bar, int lit, juce::Colour empty, juce::Colour lower,
                        juce::Colour upper);
} // namespace MeterLevels
