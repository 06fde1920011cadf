#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The header of a tree change record: its type byte and the path of the changed tree. */
namespace shared::Synchroniser
{
/** The record types of JUCE's change-record form. */
enum ChangeType
{
    propertyChanged = 1,
    fullSync = 2,
    childAdded = 3,
    childRemoved = 4,
    childMoved = 5,
    propertyRemoved = 6
};

/** The child indices from `tree` up to `root`, innermost first. A tree that is not below `root`
    yields the path up to its topmost ancestor. */
juce::Array<int> getValueTreePath (const juce::ValueTree& tree, const juce::ValueTree& root);

/** Writes the type byte, the path length and the path of `tree` below `root`, outermost first,
    as compressed ints. */
void writeHeader (const juce::ValueTree& root, juce::MemoryOutputStream& stream, ChangeType type,
                  const juce::ValueTree& tree);

/** Writes the type byte and a path that getValueTreePath gave (innermost first), for a caller
    that needs the path for more than the header. */
void writeHeader (juce::MemoryOutputStream& stream, ChangeType type, const juce::Array<int>& path);
} // namespace shared::Synchroniser
