#pragma once

#include "meters/MeterDescription.h"

#include <vector>

namespace shared
{
/** One meter group of a device; tree form `MtrGrp` {name, count, key} with one `Mtr` per meter.
    The key is the group's position in every meter frame (message 107) of its device. */
class MeterGroupDescription
{
public:
    /** A group; key -1 means the meter server has not assigned it yet. */
    MeterGroupDescription (const juce::String& name, int count, std::vector<MeterDescription> meters, int key);

    /** A group read from a `MtrGrp` tree: one meter per child, key -1 without `key`. */
    static MeterGroupDescription fromValueTree (const juce::ValueTree& tree);

    /** A new `MtrGrp` tree. */
    juce::ValueTree toValueTree() const;

    juce::String name;
    int count = 0;
    int key = -1;
    std::vector<MeterDescription> meters;
};
} // namespace shared
