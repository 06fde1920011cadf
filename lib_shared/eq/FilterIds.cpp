/*
 * Holds the display names of the EQ filter types, in the order of the enum numbers.
 */
#include "eq/FilterIds.h"

namespace shared::FilterIds
{
const juce::StringArray& getFilterTypeNames()
{
    // Built once on first call; index 14 is "Mute", so the order must follow the enum values.
    static const juce::StringArray names{"LP - 1st Order",        "LP - 2nd Order",          "HP - 1st Order",
                                         "HP - 2nd Order",        "LS - 1st Order",          "LS - 2nd Order",
                                         "HS - 1st Order",        "HS - 2nd Order",          "Parametric",
                                         "Band Pass - 2nd Order", "Band Reject - 2nd Order", "Bypass",
                                         "All Pass - 1st Order",  "All Pass - 2nd Order",    "Mute"};
    return names;
}
} // namespace shared::FilterIds
