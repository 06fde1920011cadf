#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace shared
{
/** Calls a function with the new value whenever one named property changes on a tree or on any
    tree below it. Runs on the thread that changes the tree (the message thread in both programs).
*/
class PropertyListener : private juce::ValueTree::Listener
{
public:
    /** Starts following `property` on `tree`; with `callNow` the callback also runs at once with
        the tree's current value (void when absent or when the tree is invalid). */
    PropertyListener (const juce::ValueTree& tree, juce::Identifier property,
                      std::function<void (const juce::var&)> callback, bool callNow);

    ~PropertyListener() override;

    /** The followed tree; owners may write the property through it. */
    juce::ValueTree& getTree() { return tree; }
    const juce::ValueTree& getTree() const { return tree; }

private:
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty) override;

    juce::ValueTree tree;
    juce::Identifier property;
    std::function<void (const juce::var&)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyListener)
};
} // namespace shared
