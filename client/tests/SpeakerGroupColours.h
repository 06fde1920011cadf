#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace corvane::test
{
/** The colour of each speaker group by its index, as the design gives it: groups past 4 and no
    group at all (-1) take translucent light grey. */
inline const std::pair<int, juce::Colour> speakerGroupColours[] = {
    {0, juce::Colour (0xff7c63f7)},
    {1, juce::Colour (0xff2d82d7)},
    {2, juce::Colour (0xff572c7a)},
    {3, juce::Colour (0xff00a177)},
    {4, juce::Colour (0xff572c7a)},
    {5, juce::Colours::lightgrey.withAlpha (0.6f)},
    {-1, juce::Colours::lightgrey.withAlpha (0.6f)},
};
} // namespace corvane::test
