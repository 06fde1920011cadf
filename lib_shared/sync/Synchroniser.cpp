#include "sync/Synchroniser.h"

namespace shared::Synchroniser
{
namespace
{
/** Adds the index of `tree` in its parent, then its parent's, up to `root`. Each level holds one
    tree handle of its own: reassigning one handle while walking would take and drop references
    twice per level, which made most of the cost of a property record. */
void appendPath (const juce::ValueTree& tree, const juce::ValueTree& root, juce::Array<int>& path)
{
    if (tree == root)
        return;

    const auto parent = tree.getParent();

    if (!parent.isValid())
        return;

    path.add (parent.indexOf (tree));
    appendPath (parent, root, path);
}
} // namespace

juce::Array<int> getValueTreePath (const juce::ValueTree& tree, const juce::ValueTree& root)
{
    juce::Array<int> path;
    appendPath (tree, root, path);
    return path;
}

void writeHeader (const juce::ValueTree& root, juce::MemoryOutputStream& stream, ChangeType type,
                  const juce::ValueTree& tree)
{
    writeHeader (stream, type, getValueTreePath (tree, root));
}

void writeHeader (juce::MemoryOutputStream& stream, ChangeType type, const juce::Array<int>& path)
{
    stream.writeByte ((char) type);
    stream.writeCompressedInt (path.size());

    for (int i = path.size(); --i >= 0;)
        stream.writeCompressedInt (path.getUnchecked (i));
}
} // namespace shared::Synchroniser
