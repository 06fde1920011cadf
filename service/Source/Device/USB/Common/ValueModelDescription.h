#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

/** Builders of the `vm` descriptions that the control models register with their device's
    value-model service. None carries a `vmId`, so each takes the service's next automatic id.
*/
class ValueModelDescription
{
public:
    /** The bounds of a range: `key` {min, max, defaultValue, interval[, skew][, displayUnit]}. */
    struct Range
    {
        double min = 0.0;
        double max = 0.0;
        double defaultValue = 0.0;
        double interval = 0.0;
        std::optional<double> skew;
        std::optional<juce::String> displayUnit;
    };

    /** A float range (valType "f"); its numbers are stored as doubles. */
    static juce::ValueTree floatRange (const Range& range);

    /** An int range (valType "i"); its numbers are stored as ints. */
    static juce::ValueTree intRange (const Range& range);

    /** An int lookup: one `key` {value, name} per entry, in the given (ascending) order. */
    static juce::ValueTree intLookup (const std::vector<std::pair<int, juce::String>>& entries);

private:
    static juce::ValueTree makeRange (const Range& range, bool asInt);
};
