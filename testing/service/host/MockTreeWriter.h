#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::test
{
/** Turns a device tree as the service publishes it into the embedded tree of a mock device, and
    writes that as the mock devices' JSON: one object per node, {"type": node type, "properties":
    {name: value, ...}, "children": [nodes]}, "children" left out of a node without any. Each node
    starts a line of its own, indented two spaces per level, so changes to a tree show as small
    diffs. Values are written by the profile files' JSON writer: integers as integers, doubles
    always with a decimal point, text as UTF-8. */
class MockTreeWriter
{
public:
    /** A copy of `published` with the mock's `name` and `uid`, without a `key` (the mock device
        manager keys it), with an empty `Meters` node (the mock creates its own groups) and
        without the commands that the service registers on every device it publishes (it
        registers them on the mock as it publishes it). */
    static juce::ValueTree mockTreeOf (const juce::ValueTree& published, const juce::String& name,
                                       const juce::String& uid);

    /** The JSON text of `tree`, ending with a line end. */
    static juce::String toJson (const juce::ValueTree& tree);

private:
    static void writeNode (juce::MemoryOutputStream& out, const juce::ValueTree& node, int indent);
};
} // namespace corvane::test
