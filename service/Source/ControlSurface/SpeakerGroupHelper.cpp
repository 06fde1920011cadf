/*
 * Builds a map from group number to output indexes by walking the Outputs children once, in order.
 * Later lookups read only that map, so tree changes after construction are not seen.
 */
#include "SpeakerGroupHelper.h"

#include "model/IDs.h"

namespace
{
/** A single "groupIndex" of this value puts an output in no group. */
constexpr int noGroup = 5;
} // namespace

SpeakerGroupHelper::SpeakerGroupHelper (juce::ValueTree outputsTree)
    : outputs (std::move (outputsTree))
{
    for (const auto& output : outputs)
    {
        const auto index = (int) output.getProperty (shared::IDs::index);

        if (index == 0)
            continue;

        const auto& groupIndex = output.getProperty (shared::IDs::groupIndex);

        // Each array entry is used as given, 5 included; e.g. output 3 with groupIndex [0, 2] is
        // appended to groups 0 and 2.
        if (auto* array = groupIndex.getArray())
        {
            for (const auto& group : *array)
                groups[(int) group].push_back (index);
        }
        else if (!groupIndex.isVoid() && (int) groupIndex != noGroup)
        {
            groups[(int) groupIndex].push_back (index);
        }
    }
}

std::vector<unsigned int> SpeakerGroupHelper::getGroupIndexes() const
{
    std::vector<unsigned int> numbers;

    // std::map iterates its keys in ascending order, which gives the sorted result.
    for (const auto& group : groups)
        numbers.push_back ((unsigned int) group.first);

    return numbers;
}

const std::vector<int>* SpeakerGroupHelper::getGroup (int group) const
{
    const auto found = groups.find (group);
    return found != groups.end() ? &found->second : nullptr;
}

juce::String SpeakerGroupHelper::getGroupName (int group)
{
    static const char* const names[] = {"HEIGHTS", "SIDES", "FRONT", "SUBS", "STEREO"};
    return group >= 0 && group < (int) std::size (names) ? juce::String (names[group]) : juce::String();
}
