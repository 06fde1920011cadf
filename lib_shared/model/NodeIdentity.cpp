/*
 * Names a ValueTree node by its path from a root, with one Level per step. A Level holds the
 * child's type, its naming properties (all present ones, or only the first found) and an ordinal
 * counting earlier siblings with the same type and names. of and ofRemoved build the path, and
 * resolve walks it again in a tree. toString writes the path as segments `Type;prop=value#ordinal`
 * joined by '/', and find matches such text straight against a tree.
 */
#include "model/NodeIdentity.h"

#include "model/IDs.h"

#include <algorithm>
#include <map>

namespace shared
{
namespace
{
/** The properties that name a node among its siblings, in the order a node is named by. */
const juce::Identifier* const namingProperties[] = {&IDs::name, &IDs::index, &IDs::uid, &IDs::key};

juce::NamedValueSet namesOf (const juce::ValueTree& node, NodeIdentity::Naming naming)
{
    juce::NamedValueSet names;

    for (const auto* property : namingProperties)
    {
        if (const auto* value = node.getPropertyPointer (*property))
        {
            names.set (*property, *value);

            // Example: a node with both name "A" and index 2 is named by {name: "A"} alone under
            // first-name naming.
            if (naming == NodeIdentity::Naming::firstName)
                break;
        }
    }

    return names;
}

/** Whether `node` is named exactly by `names`, read with that naming. */
bool hasNames (const juce::ValueTree& node, const juce::NamedValueSet& names, NodeIdentity::Naming naming)
{
    auto count = 0;

    for (const auto* property : namingProperties)
    {
        const auto* value = node.getPropertyPointer (*property);

        if (value == nullptr)
            continue;

        const auto* wanted = names.getVarPointer (*property);

        // A property that the node has but the names lack, or that has another value, fails the
        // match.
        if (wanted == nullptr || *wanted != *value)
            return false;

        ++count;

        if (naming == NodeIdentity::Naming::firstName)
            break;
    }

    // Names are counted only where the node has the property. Example: names {name, uid} against a
    // node holding only name gives 1, not 2, so the match fails.
    return count == names.size();
}

/** The level of `node` as a child of `parent`, counting its namesakes among the first `before`
    children. */
NodeIdentity::Level levelOf (const juce::ValueTree& node, const juce::ValueTree& parent, int before,
                             NodeIdentity::Naming naming)
{
    NodeIdentity::Level level{node.getType(), namesOf (node, naming), naming, 0};

    // Example: a child preceded by two siblings with the same type and names gets ordinal 2.
    for (int i = 0; i < before; ++i)
        if (level.matches (parent.getChild (i)))
            ++level.ordinal;

    return level;
}

/** Adds the levels from `top` (exclusive) down to `node`, outermost first; false when `node` is
    not below `top`. */
bool appendLevels (const juce::ValueTree& node, const juce::ValueTree& top, NodeIdentity::Naming naming,
                   std::vector<NodeIdentity::Level>& levels)
{
    std::vector<NodeIdentity::Level> upwards;
    auto current = node;

    // The walk goes up until current equals top. If top is not an ancestor, it reaches a root with
    // no parent and fails, and a node equal to top adds no levels.
    for (auto parent = current.getParent(); current != top; current = parent, parent = current.getParent())
    {
        if (!parent.isValid())
            return false;

        upwards.push_back (levelOf (current, parent, parent.indexOf (current), naming));
    }

    // Levels are collected innermost first, so they are reversed here to put the outermost first.
    levels.insert (levels.end(), upwards.rbegin(), upwards.rend());
    return true;
}

juce::String escaped (const juce::String& text)
{
    // These characters are the separators of the text form. Example: "a/b" becomes "a%2Fb".
    if (!text.containsAnyOf ("%/;#="))
        return text;

    // '%' is replaced first so that the percent signs added by the later replacements are not
    // escaped again.
    return text.replace ("%", "%25")
        .replace ("/", "%2F")
        .replace (";", "%3B")
        .replace ("#", "%23")
        .replace ("=", "%3D");
}

/** A level's text without its order: type and names. */
juce::String namesText (const juce::Identifier& type, const juce::NamedValueSet& names)
{
    auto text = type.toString();

    for (const auto& named : names)
        text << ';' << named.name.toString() << '=' << escaped (named.value.toString());

    return text;
}
} // namespace

bool NodeIdentity::Level::matches (const juce::ValueTree& node) const
{
    return node.hasType (type) && hasNames (node, names, naming);
}

NodeIdentity NodeIdentity::of (const juce::ValueTree& node, const juce::ValueTree& root, Naming naming)
{
    NodeIdentity identity;

    // A partial path is discarded, and an empty identity resolves to an invalid tree.
    if (!appendLevels (node, root, naming, identity.levels))
        identity.levels.clear();

    return identity;
}

NodeIdentity NodeIdentity::ofRemoved (const juce::ValueTree& node, const juce::ValueTree& removed,
                                      const juce::ValueTree& parent, int index, const juce::ValueTree& root,
                                      Naming naming)
{
    NodeIdentity identity;

    if (!appendLevels (parent, root, naming, identity.levels))
        return {};

    // The removed node is no longer a child, so its ordinal counts namesakes before its old
    // position as if it were still there. The clamp keeps that count within the current children.
    identity.levels.push_back (levelOf (removed, parent, juce::jmin (index, parent.getNumChildren()), naming));

    // Continues the path inside the detached subtree, from the removed node down to node.
    if (!appendLevels (node, removed, naming, identity.levels))
        return {};

    return identity;
}

juce::ValueTree NodeIdentity::resolve (const juce::ValueTree& root) const
{
    auto node = root;

    for (const auto& level : levels)
    {
        auto remaining = level.ordinal;
        juce::ValueTree found;

        for (const auto& child : node)
        {
            // The post-decrement picks the match numbered by the ordinal. Example: ordinal 2 skips
            // two matches and takes the third.
            if (level.matches (child) && remaining-- == 0)
            {
                found = child;
                break;
            }
        }

        if (!found.isValid())
            return {};

        node = found;
    }

    // An identity without levels names nothing, not the root itself.
    return levels.empty() ? juce::ValueTree() : node;
}

juce::ValueTree NodeIdentity::find (const juce::ValueTree& root, const juce::String& text, Naming naming)
{
    auto node = root;
    const auto segments = juce::StringArray::fromTokens (text, "/", "");

    if (text.isEmpty())
        return {};

    for (const auto& segment : segments)
    {
        std::map<juce::String, int> seen;
        juce::ValueTree found;

        for (const auto& child : node)
        {
            const auto names = namesText (child.getType(), namesOf (child, naming));
            // Reads the count before incrementing, so the first child with given names text gets
            // 0, mirroring levelOf's ordinal.
            const auto ordinal = seen[names]++;

            // Segments are compared as whole text, escaping included, so names must appear in the
            // same property order that namesOf produces.
            if (names + "#" + juce::String (ordinal) == segment)
            {
                found = child;
                break;
            }
        }

        if (!found.isValid())
            return {};

        node = found;
    }

    return node;
}

juce::String NodeIdentity::toString() const
{
    juce::String text;

    for (const auto& level : levels)
    {
        if (text.isNotEmpty())
            text << '/';

        text << namesText (level.type, level.names) << '#' << level.ordinal;
    }

    return text;
}

void NodeIdentity::prepend (const NodeIdentity& outer)
{
    // Prefixes a path from an outer root so the identity becomes relative to that root.
    levels.insert (levels.begin(), outer.levels.begin(), outer.levels.end());
}

bool NodeIdentity::operator== (const NodeIdentity& other) const
{
    // The four-iterator form also requires equal lengths, so a path is never equal to one of its
    // prefixes.
    return std::equal (levels.begin(), levels.end(), other.levels.begin(), other.levels.end(),
                       [] (const Level& a, const Level& b) {
                           return a.type == b.type && a.ordinal == b.ordinal && a.naming == b.naming &&
                                  a.names == b.names;
                       });
}
} // namespace shared
