#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

/** The `vm` description of an int lookup whose values are the device's own codes rather than
    positions (sample rates, router source codes, clock indices). */
class CodedLookupDescription
{
public:
    /** `vm` {type "lookup", valType "i"} with one `key` {value, name} per entry, in the given
        (ascending) order. */
    static juce::ValueTree make (const std::vector<std::pair<int, juce::String>>& entries);
};
