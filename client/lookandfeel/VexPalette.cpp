#include "VexPalette.h"

namespace VEX
{
juce::Colour getSpeakerGroupColour (int groupIndex)
{
    switch (groupIndex)
    {
        case 0:
            return juce::Colour (0xff7c63f7);
        case 1:
            return juce::Colour (0xff2d82d7);
        case 2:
        case 4:
            return juce::Colour (0xff572c7a);
        case 3:
            return juce::Colour (0xff00a177);
        default:
            return juce::Colours::lightgrey.withAlpha (0.6f);
    }
}
} // namespace VEX
