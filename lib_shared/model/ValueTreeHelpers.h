#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** Small searches over device trees. A namespace rather than a class, so that other parts of the
    library (the profile-file JSON conversions) can add helpers of their own beside these.
*/
namespace shared::ValueTreeHelpers
{
/** Called for each visited node; returns true when the node is dealt with and its descendants
    should be skipped, false to continue into its children. */
using Visitor = std::function<bool (juce::ValueTree&)>;

/** Visits `tree` itself and then its descendants depth first, children in stored order. */
void forAllChildren (juce::ValueTree& tree, const Visitor& visit);

/** The last node, in depth-first order from `tree` itself, of type `type` whose `property`
    equals `value`; a match's own descendants are not searched. Invalid when none matches. */
juce::ValueTree getChildOfTypeAndProperty (juce::ValueTree& tree, const juce::Identifier& type,
                                           const juce::Identifier& property, const juce::var& value);

/** The `param` node named `name` in `tree` or below it, as getChildOfTypeAndProperty finds it.
    Takes the tree by value so that a const tree can be searched; invalid when `tree` is invalid
    or none matches. */
juce::ValueTree findParam (juce::ValueTree tree, const juce::String& name);

/** The first direct child of `parent` (of type `type`, when one is given) that has an `index`
    property whose whole-number value is `index`, or an invalid tree. */
juce::ValueTree getChildWithIndex (const juce::ValueTree& parent, int index, const juce::Identifier& type = {});

/** The first direct child of `tree` of the given type, or an invalid tree. */
juce::ValueTree getChildOfType (juce::ValueTree tree, const juce::Identifier& type);

/** `tree` itself when it has the given type, else its nearest ancestor of that type, else an
    invalid tree. */
juce::ValueTree getParentOfType (juce::ValueTree tree, const juce::Identifier& type);

/** Whether `node` is `tree` or lies somewhere below it. */
bool isWithin (const juce::ValueTree& node, const juce::ValueTree& tree);

/** The `param` node named `name`: with `recursive` false the first direct child, with `recursive`
    true the result of getChildOfTypeAndProperty over the whole subtree. Invalid when none. */
juce::ValueTree getParameter (juce::ValueTree& tree, const juce::String& name, bool recursive);

/** The `value` of the first direct `param` child named `name`, or a shared void var. */
const juce::var& getParameterValue (juce::ValueTree& tree, const juce::String& name);
} // namespace shared::ValueTreeHelpers
