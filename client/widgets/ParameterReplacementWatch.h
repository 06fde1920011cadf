#pragma once

#include "widgets/TreeStructureHub.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

/** Follows a bound `param` node that the device service replaces or withdraws, by itself or with
    any node above it: the client's mirror does what the service did, so a widget left holding a
    removed node would write into a tree nobody hears.

    A node is known by its place: the path of child indices from the tree's root down to it when
    it was watched. Params of one name are told apart only by their place (the headphone router's
    sources), so a namesake elsewhere, or one that moves into the place because a sibling before it
    went, is never taken. When the watched node leaves the tree, `follow` is called with an invalid
    tree; when a param of its name is then added at its place (itself or with a node above it), or
    had been added there just before the old one left, `follow` is called with that param.
    Message thread. */
class ParameterReplacementWatch : private TreeStructureHub::Listener
{
public:
    /** `follow` binds the widget to the node given, or shows it unbound for an invalid one (it may
        call watch() with the node). */
    explicit ParameterReplacementWatch (std::function<void (const juce::ValueTree& replacement)> follow);
    ~ParameterReplacementWatch() override;

    /** Watches that node's place, replacing any earlier watch; the same node again keeps the
        place it was watched at. A node without a parent or a name is not watched. */
    void watch (const juce::ValueTree& param);

    /** True while the watched node is out of the tree and nothing has taken its place. */
    bool isGone() const { return gone; }

private:
    void treeChildAdded (const juce::ValueTree& parent, const juce::ValueTree& child) override;
    void treeChildRemoved (const juce::ValueTree& parent, const juce::ValueTree& child, int index) override;
    void treeRootAttached (const juce::ValueTree& formerRoot) override;

    bool isNamesake (const juce::ValueTree& node) const;
    juce::ValueTree findAtPlace() const;
    void listenTo (std::shared_ptr<TreeStructureHub>);
    void stop();

    std::function<void (const juce::ValueTree&)> follow;
    std::shared_ptr<TreeStructureHub> hub;
    juce::ValueTree param;
    juce::var name;
    std::vector<int> place;   ///< child indices from the root to the param, as when it was watched
    juce::ValueTree newcomer; ///< a namesake added at the place while the param was still in the tree
    bool gone = false;        ///< the param has left the tree

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterReplacementWatch)
};
