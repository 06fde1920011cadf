#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace corvane::test
{
/** One record of a received change blob (message 105), decoded for checks: its type (the
    change-record types: 1 property changed, 2 whole tree, 3 child added, 4 child removed, 5 child
    moved, 6 property removed), the path of the tree it changes (child indices from the root,
    outermost first) and what it carries. */
struct ChangeRecord
{
    int type = 0;
    juce::Array<int> path;
    juce::String property; ///< property records
    juce::var value;       ///< property-changed records
    int index = -1;        ///< child added, removed, and the old index of a move
    int newIndex = -1;     ///< child moved
    juce::ValueTree child; ///< child added, whole tree

    /** The tree the path names below `root` (invalid when it names none). */
    juce::ValueTree resolve (const juce::ValueTree& root) const;

    /** Decodes every record of a blob; `complete` (when given) tells whether the whole blob was
        read without an undecodable record. */
    static std::vector<ChangeRecord> readAll (const void* data, size_t size, bool* complete = nullptr);
};
} // namespace corvane::test
