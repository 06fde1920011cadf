#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace shared
{
/** The JSON layout in which device trees are stored as files (the mock devices' trees): each node
    an object {"type", "properties", "children"}. */
class TypedJson
{
public:
    /** A parsed object of that layout as a tree; anything else (no object, no type) an invalid
        tree. Children that are not such objects are left out.
        For the project's own files: peer input is bounded first (BoundedJson). */
    static juce::ValueTree toValueTree (const juce::var& value);

    /** The text parsed and converted; an invalid tree when it does not parse. */
    static juce::ValueTree parse (const juce::String& json);
};
} // namespace shared
