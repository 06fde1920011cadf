/*
 * Converts a meter group to and from an `MtrGrp` tree, reading each child in order as one meter.
 */
#include "meters/MeterGroupDescription.h"

#include "model/IDs.h"

namespace shared
{
MeterGroupDescription::MeterGroupDescription (const juce::String& groupName, int meterCount,
                                              std::vector<MeterDescription> groupMeters, int groupKey)
    : name (groupName)
    , count (meterCount)
    , key (groupKey)
    , meters (std::move (groupMeters))
{
}

MeterGroupDescription MeterGroupDescription::fromValueTree (const juce::ValueTree& tree)
{
    std::vector<MeterDescription> meters;

    for (auto child : tree)
        meters.push_back (MeterDescription::fromValueTree (child));

    // count is taken as stored and never checked against the number of children; a missing count
    // reads as 0.
    return MeterGroupDescription (tree.getProperty (IDs::name).toString(), (int) tree.getProperty (IDs::count),
                                  std::move (meters),
                                  tree.hasProperty (IDs::key) ? (int) tree.getProperty (IDs::key) : -1);
}

juce::ValueTree MeterGroupDescription::toValueTree() const
{
    juce::ValueTree tree (IDs::MtrGrp);
    tree.setProperty (IDs::name, name, nullptr);
    tree.setProperty (IDs::count, count, nullptr);
    // key is always written, so a tree made here reads back with the same key, -1 included.
    tree.setProperty (IDs::key, key, nullptr);

    for (const auto& meter : meters)
        tree.appendChild (meter.toValueTree(), nullptr);

    return tree;
}
} // namespace shared
