#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Merges a stored preset `State` into the live one: every live `param` whose stored partner has
    a value takes it (its parameter model then writes the device); nothing is added or removed.

    Partners are found among siblings of the same type: by `index` when either node has one (so a
    node with an index never pairs with one without), else by `name` when the node has one (the
    routers "DSP Router", "Output Router", ...; params by name), else by position; nodes that
    share all of this pair by their order among such siblings, so the two headphone "Src" params
    pair first with first and second with second.
*/
class PresetStateMerge
{
public:
    /** Copies the stored values of `stored` into `live`. */
    static void merge (juce::ValueTree live, const juce::ValueTree& stored);

private:
    static juce::String pairingKey (const juce::ValueTree& node);
    static void mergeChildren (juce::ValueTree& live, const juce::ValueTree& stored, int depth);
};
