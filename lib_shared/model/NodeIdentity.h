#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace shared
{
/** Who a node of a device tree is, told level by level from a root down to it: at each level the
    node's type, the properties that name it among its siblings, and its order among the siblings
    that share type and names. Unlike a path of child indices, an identity stays with a param while
    the service adds, removes or replaces other nodes beside it or above it, so a client's edit and
    a bound control can say which param they mean wherever the param now stands.

    Two namings: `firstName` names a node by the first of `name`, `index`, `uid` and `key` that it
    has (how a control finds its param again when the service makes it anew), `everyName` by all of
    them (how an edit names its target on the wire: two devices of one model share a name but not
    their `key`). Any thread that may read the tree. */
class NodeIdentity
{
public:
    enum class Naming
    {
        firstName,
        everyName
    };

    /** One level: the node's type, its naming properties and its order among namesakes. */
    struct Level
    {
        juce::Identifier type;
        juce::NamedValueSet names;
        Naming naming = Naming::firstName;
        int ordinal = 0;

        /** True when the node has this level's type and names, whatever its order. */
        bool matches (const juce::ValueTree& node) const;
    };

    NodeIdentity() = default;

    /** The identity of `node` below `root`; empty when the node is not below it. */
    static NodeIdentity of (const juce::ValueTree& node, const juce::ValueTree& root, Naming);

    /** The identity that `removed` had below `root` before it left `parent` at `index` (the parent
        still in the tree); `node` is `removed` or lies below it, and is the node described. Empty
        when `parent` is not `root` or below it. */
    static NodeIdentity ofRemoved (const juce::ValueTree& node, const juce::ValueTree& removed,
                                   const juce::ValueTree& parent, int index, const juce::ValueTree& root, Naming);

    /** The node below `root` that has this identity now, or an invalid tree. */
    juce::ValueTree resolve (const juce::ValueTree& root) const;

    /** The node below `root` whose identity, written with `naming`, reads `text`; invalid when
        there is none. */
    static juce::ValueTree find (const juce::ValueTree& root, const juce::String& text, Naming naming);

    /** The identity as one text ("Devices#0/Device;name=VEXA;key=3#0/..."), for the wire and for
        log lines. Values are escaped, so two identities are equal exactly when their texts are. */
    juce::String toString() const;

    /** Prepends the levels of `outer`: for an identity that was taken below a node that has since
        been put below another. */
    void prepend (const NodeIdentity& outer);

    bool isEmpty() const noexcept { return levels.empty(); }
    const std::vector<Level>& getLevels() const noexcept { return levels; }

    bool operator== (const NodeIdentity&) const;
    bool operator!= (const NodeIdentity& other) const { return !operator== (other); }

private:
    std::vector<Level> levels;
};
} // namespace shared
