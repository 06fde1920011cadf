/*
 * Turns raw device levels into dB, dB into lit pixel heights and value texts, and paints the
 * two-colour segmented bar that the meters draw.
 */
#include "MeterLevels.h"

#include <cmath>
#include <limits>

namespace MeterLevels
{
double rawToDecibels (const juce::var& raw)
{
    // A text value counts as silence, whatever digits it holds: levels are numbers on the wire.
    if (raw.isInt() || raw.isInt64() || raw.isDouble() || raw.isBool())
        return rawToDecibels ((double) raw);

    return silence;
}

double rawToDecibels (double raw)
{
    // NaN, infinities and anything under 1, zero and negatives included, are silence. A raw value
    // of 1 gives about -96.3 dB, which is still above -128.
    if (!std::isfinite (raw) || raw < 1.0)
        return silence;

    // Whole numbers only, and never beyond what an int holds: the level stays finite.
    const auto whole = std::trunc (juce::jmin (raw, (double) std::numeric_limits<int>::max()));
    // Full scale, 65535, gives 0 dB, and 6553 gives about -20 dB. Values above full scale give
    // positive dB, for example +6 dB at 131070.
    return juce::jmax (silence, 20.0 * std::log10 (whole / 65535.0));
}

int litHeight (double level, int height)
{
    if (height <= 0 || std::isnan (level))
        return 0;

    // For example, 100 pixels at -33 dB gives 100 × 33 / 66 = 50 lit pixels. A level of -66 dB or
    // lower gives 0, and 0 dB or higher gives the full height.
    const auto lit = (double) height * (level + barRange) / barRange;

    if (lit <= 0.0)
        return 0;

    if (lit >= (double) height)
        return height;

    return (int) lit;
}

juce::String valueText (double level)
{
    // Infinite levels show the silence number, -128.
    if (!std::isfinite (level))
        return juce::String ((int) silence);

    return juce::String ((int) juce::jlimit (-1.0e6, 1.0e6, level));
}

int lowerSegmentTop (int height)
{
    return (int) (lowerSegmentLimit * (float) height);
}

void paintSegmentedBar (juce::Graphics& g, juce::Rectangle<int> bar, int lit, juce::Colour empty, juce::Colour lower,
                        juce::Colour upper)
{
    const auto x = bar.getX(), y = bar.getY(), w = bar.getWidth(), h = bar.getHeight();

    if (lit <= 0)
    {
        g.setColour (empty);
        g.fillRect (bar);
        return;
    }

    const auto lowerTop = lowerSegmentTop (h);
    // For a 100-pixel bar the lower segment ends at 92, so a lit height of 95 gives 92 pixels in
    // the lower colour and 3 in the upper colour.
    const auto lowerLit = juce::jmin (lit, lowerTop, h);
    g.setColour (lower);
    g.fillRect (x, y + h - lowerLit, w, lowerLit);
    g.setColour (empty);
    // The empty colour fills everything above the lit lower part. When the level reaches past the
    // lower segment, the upper part is drawn in the upper colour and the empty fill is drawn again
    // above it.
    g.fillRect (x, y, w, h - lowerLit);

    if (lit > lowerTop)
    {
        const auto upperTop = (int) (upperSegmentLimit * (float) h);
        const auto upperLit = juce::jmin (juce::jmin (lit, upperTop) - lowerTop, h - lowerLit);
        g.setColour (upper);
        g.fillRect (x, y + h - lowerLit - upperLit, w, upperLit);
        g.setColour (empty);
        g.fillRect (x, y, w, h - lowerLit - upperLit);
    }
}
} // namespace MeterLevels
