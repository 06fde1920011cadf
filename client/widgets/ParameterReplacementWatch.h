#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** Follows a bound `param` node that the device service replaces: the service removes a param
    and adds one of the same `name` under the same parent (in either order), and the client's mirror
    does the same, so a widget left holding the removed node would write into a tree nobody hears.
    When the watched node has left its parent, `follow` is called with the param of that name the
    parent now holds (the last one, as the panels look it up), or with an invalid tree while there
    is none; a param of that name added later is followed then. Message thread. */
class ParameterReplacementWatch : private juce::ValueTree::Listener
{
public:
    /** `follow` binds the widget to the node given (it may call watch() with it). */
    explicit ParameterReplacementWatch (std::function<void (const juce::ValueTree& replacement)> follow);
    ~ParameterReplacementWatch() override;

    /** Watches that node's place in its parent, replacing any earlier watch; a node without a
        parent or a name is not watched. */
    void watch (const juce::ValueTree& param);

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    bool isNamesake (const juce::ValueTree& child) const;
    juce::ValueTree findNamesake() const;
    void stop();

    std::function<void (const juce::ValueTree&)> follow;
    juce::ValueTree parent; ///< the handle this watch listens through
    juce::ValueTree param;
    juce::var name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterReplacementWatch)
};
