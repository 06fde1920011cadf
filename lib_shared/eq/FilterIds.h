#pragma once

#include <juce_core/juce_core.h>

namespace shared::FilterIds
{
/** The EQ band filter types. The numbers are those the devices use and the room-correction
    value model publishes, so they must never be renumbered. */
enum FilterTypeId
{
    lowPass1stOrder = 0,
    lowPass2ndOrder = 1,
    highPass1stOrder = 2,
    highPass2ndOrder = 3,
    lowShelf1stOrder = 4,
    lowShelf2ndOrder = 5,
    highShelf1stOrder = 6,
    highShelf2ndOrder = 7,
    parametric = 8,
    bandPass2ndOrder = 9,
    bandReject2ndOrder = 10,
    bypass = 11,
    allPass1stOrder = 12,
    allPass2ndOrder = 13,
    mute = 14
};

/** The display names of the filter types, indexed by their number ("LP - 1st Order" ... "Mute"). */
const juce::StringArray& getFilterTypeNames();
} // namespace shared::FilterIds
