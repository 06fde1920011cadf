#include "sync/Synchroniser.h"

namespace shared::Synchroniser
{
juce::Array<int> getValueTreePath (juce::ValueTree tree, const juce::ValueTree& root)
{
    juce::Array<int> path;

    while (tree != root)
    {
        auto parent = tree.getParent();

        if (!parent.isValid())
            break;

        path.add (parent.indexOf (tree));
        tree = parent;
    }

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
