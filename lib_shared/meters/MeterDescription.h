#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace shared
{
/** One meter of a meter group, by name; tree form `Mtr` {name}. */
class MeterDescription
{
public:
    explicit MeterDescription (const juce::String& name);

    /** A description named by the tree's `name`. */
    static MeterDescription fromValueTree (juce::ValueTree& tree);

    /** A new `Mtr` tree. */
    juce::ValueTree toValueTree() const;

    juce::String name;
};
} // namespace shared
