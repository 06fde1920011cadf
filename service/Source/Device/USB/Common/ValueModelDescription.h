#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>
#include <utility>

/** Builds the `vm` descriptions of the service's range and lookup value models. The properties
    of a range's `key` are written in the order given, which is the order clients see. */
class ValueModelDescription
{
public:
    using Property = std::pair<juce::Identifier, juce::var>;

    /** `vm` {type "range", valType} with one `key` holding `properties` in order. */
    static juce::ValueTree range (const juce::String& valueType, std::initializer_list<Property> properties);

    /** `vm` {type "lookup", valType "i"} with one `key` {value, name} per name, valued from 0. */
    static juce::ValueTree lookup (const juce::StringArray& names);
};
