#include "Device/USB/Common/PresetStateMerge.h"

#include "model/IDs.h"

#include <map>

namespace IDs = shared::IDs;

namespace
{
// The stored tree comes from a file; its depth was bounded by the reader, and the merge only
// follows nodes that the live tree has too, but a bound here keeps that true on its own.
constexpr int maximumDepth = 64;
} // namespace

void PresetStateMerge::merge (juce::ValueTree live, const juce::ValueTree& stored)
{
    if (live.isValid() && stored.isValid())
        mergeChildren (live, stored, 0);
}

juce::String PresetStateMerge::pairingKey (const juce::ValueTree& node)
{
    const auto type = node.getType().toString();

    if (node.hasProperty (IDs::index))
        return type + "\ni" + node[IDs::index].toString();

    if (node.hasProperty (IDs::name))
        return type + "\nn" + node[IDs::name].toString();

    return type + "\n";
}

void PresetStateMerge::mergeChildren (juce::ValueTree& live, const juce::ValueTree& stored, int depth)
{
    if (depth > maximumDepth)
        return;

    // The stored children by pairing key, each list in stored order.
    std::map<juce::String, std::vector<juce::ValueTree>> storedByKey;

    for (const auto& child : stored)
        storedByKey[pairingKey (child)].push_back (child);

    std::map<juce::String, size_t> ordinals;

    for (auto child : live)
    {
        const auto key = pairingKey (child);
        const auto ordinal = ordinals[key]++;
        const auto found = storedByKey.find (key);

        if (found == storedByKey.end() || ordinal >= found->second.size())
            continue;

        const auto& partner = found->second[ordinal];

        if (child.hasType (IDs::param))
        {
            const auto& value = partner[IDs::value];

            if (!value.isVoid())
                child.setProperty (IDs::value, value, nullptr);
        }
        else
        {
            mergeChildren (child, partner, depth + 1);
        }
    }
}
