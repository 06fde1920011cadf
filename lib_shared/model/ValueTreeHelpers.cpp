/*
 * Searches over device trees built on one depth-first walk, forAllChildren, whose visitor returns
 * true to stop descent below a node. The type-and-property search and the recursive param lookup
 * go through that walk, while the index, type and ancestor lookups scan children or parents
 * directly.
 */
#include "model/ValueTreeHelpers.h"

#include "model/IDs.h"

namespace shared::ValueTreeHelpers
{
void forAllChildren (juce::ValueTree& tree, const Visitor& visit)
{
    // Returning true prunes only this node's subtree; the walk still goes on to its siblings.
    if (visit (tree))
        return;

    for (auto child : tree)
        forAllChildren (child, visit);
}

juce::ValueTree getChildOfTypeAndProperty (juce::ValueTree& tree, const juce::Identifier& type,
                                           const juce::Identifier& property, const juce::var& value)
{
    juce::ValueTree result;

    forAllChildren (tree,
                    [&] (juce::ValueTree& node)
                    {
                        if (node.getType() == type && node.getProperty (property) == value)
                        {
                            // Later matches overwrite this one, so the last match in depth-first
                            // order is returned.
                            result = node;
                            return true;
                        }

                        return false;
                    });

    return result;
}

juce::ValueTree findParam (juce::ValueTree tree, const juce::String& name)
{
    if (!tree.isValid())
        return {};

    return getChildOfTypeAndProperty (tree, IDs::param, IDs::name, name);
}

juce::ValueTree getChildWithIndex (const juce::ValueTree& parent, int index, const juce::Identifier& type)
{
    for (const auto& child : parent)
        if ((type.isNull() || child.hasType (type)) && child.hasProperty (IDs::index) &&
            (int) child[IDs::index] == index)
            return child;

    return {};
}

juce::ValueTree getChildOfType (juce::ValueTree tree, const juce::Identifier& type)
{
    return tree.getChildWithName (type);
}

juce::ValueTree getParentOfType (juce::ValueTree tree, const juce::Identifier& type)
{
    while (tree.isValid() && !tree.hasType (type))
        tree = tree.getParent();

    return tree;
}

bool isWithin (const juce::ValueTree& node, const juce::ValueTree& tree)
{
    // Without the validity check an invalid node would count as within an invalid tree, since two
    // invalid trees compare equal.
    return tree.isValid() && (node == tree || node.isAChildOf (tree));
}

juce::ValueTree getParameter (juce::ValueTree& tree, const juce::String& name, bool recursive)
{
    if (recursive)
        return getChildOfTypeAndProperty (tree, IDs::param, IDs::name, name);

    for (auto child : tree)
        if (child.hasType (IDs::param) && child.getProperty (IDs::name) == name)
            return child;

    return {};
}

const juce::var& getParameterValue (juce::ValueTree& tree, const juce::String& name)
{
    // The reference points into the node, which `tree` keeps alive; a missing node or value
    // gives JUCE's shared void var.
    return getParameter (tree, name, false).getProperty (IDs::value);
}
} // namespace shared::ValueTreeHelpers
