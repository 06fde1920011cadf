/*
 * Turns a device tree as the service publishes it into a mock device's tree, and writes that as
 * indented JSON. mockTreeOf edits a deep copy, so the published tree is never changed. toJson then
 * recurses through writeNode, one node per line, with every value formatted by the shared
 * JsonWriter.
 */
#include "MockTreeWriter.h"

#include "model/IDs.h"
#include "profiles/JsonWriter.h"

#include <algorithm>
#include <iterator>

namespace corvane::test
{
namespace
{
/** Decimals of doubles: as many as the profile files keep. */
constexpr int decimalPlaces = 16;
constexpr int indentSize = 2;

/** Commands the service registers on every device it publishes, the mock devices too: the SoundID
    import (8) and the profile import (9). A mock tree that listed them already would have them
    listed twice once published. */
constexpr int commandsOfEveryDevice[] = {8, 9};

void removeCommandsOfEveryDevice (juce::ValueTree tree)
{
    auto commands = tree.getChildWithName (shared::IDs::CMDs);

    // Counts down so that removing a child never shifts the indices still to be visited. With ids
    // 3, 8, 9 it removes index 2, then index 1.
    for (int i = commands.getNumChildren(); --i >= 0;)
    {
        const auto id = (int) commands.getChild (i)[shared::IDs::value];

        if (std::find (std::begin (commandsOfEveryDevice), std::end (commandsOfEveryDevice), id) !=
            std::end (commandsOfEveryDevice))
            commands.removeChild (i, nullptr);
    }
}
} // namespace

juce::ValueTree MockTreeWriter::mockTreeOf (const juce::ValueTree& published, const juce::String& name,
                                            const juce::String& uid)
{
    auto tree = published.createCopy();
    tree.setProperty (shared::IDs::name, name, nullptr);
    tree.setProperty (shared::IDs::uid, uid, nullptr);
    tree.removeProperty (shared::IDs::key, nullptr);
    // A tree without a Meters child gives an invalid node here, and clearing that node does
    // nothing.
    tree.getChildWithName (shared::IDs::Meters).removeAllChildren (nullptr);
    removeCommandsOfEveryDevice (tree);
    return tree;
}

juce::String MockTreeWriter::toJson (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    writeNode (out, tree, 0);
    // The whole document ends with one line end; nodes inside it end theirs in the children loop.
    out << "\n";
    return out.toUTF8();
}

void MockTreeWriter::writeNode (juce::MemoryOutputStream& out, const juce::ValueTree& node, int indent)
{
    shared::JsonWriter values (out, decimalPlaces);
    // Only the node's opening brace is indented; its properties stay on that same line.
    out.writeRepeatedByte (' ', (size_t) indent);
    out << "{\"type\": ";
    values.write (node.getType().toString(), 0);
    out << ", \"properties\": {";

    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto property = node.getPropertyName (i);
        // A separator goes before every property except the first.
        out << (i > 0 ? ", " : "");
        values.write (property.toString(), 0);
        out << ": ";
        values.write (node[property], 0);
    }

    out << "}";

    if (node.getNumChildren() > 0)
    {
        out << ", \"children\": [\n";

        for (int i = 0; i < node.getNumChildren(); ++i)
        {
            writeNode (out, node.getChild (i), indent + indentSize);
            // A comma follows every child except the last, so the array stays valid JSON. The
            // closing bracket is then indented to the parent's level.
            out << (i < node.getNumChildren() - 1 ? ",\n" : "\n");
        }

        out.writeRepeatedByte (' ', (size_t) indent);
        out << "]";
    }

    out << "}";
}
} // namespace corvane::test
