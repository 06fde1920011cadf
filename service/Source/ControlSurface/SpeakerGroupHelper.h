#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

/** The speaker groups of an "Outputs" tree: for each group number, the "index" of each output in
    it, in output order. The master output (index 0) is in no group; an output's "groupIndex" is
    a group number, an array of them, or 5 (no group) when it is a single value. The groups are
    read once, at construction.
*/
class SpeakerGroupHelper
{
public:
    explicit SpeakerGroupHelper (juce::ValueTree outputs);

    /** The group numbers, ascending. */
    std::vector<unsigned int> getGroupIndexes() const;

    /** The output indexes of a group, or null when there is no such group. */
    const std::vector<int>* getGroup (int group) const;

    /** The "Outputs" tree. */
    const juce::ValueTree& getOutputs() const { return outputs; }

    /** The name the processors give a group's keys: "HEIGHTS", "SIDES", "FRONT", "SUBS",
        "STEREO" for 0 to 4, else empty. */
    static juce::String getGroupName (int group);

private:
    juce::ValueTree outputs;
    std::map<int, std::vector<int>> groups;
};
