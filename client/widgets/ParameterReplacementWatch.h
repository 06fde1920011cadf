#pragma once

#include "model/NodeIdentity.h"
#include "widgets/TreeStructureHub.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/** Follows a bound `param` node that the device service replaces or withdraws, by itself or with
    any node above it: the client's mirror does what the service did, so a widget left holding a
    removed node would write into a tree nobody hears.

    The watch holds the node itself while it is in the tree, wherever siblings added, removed or
    moved put it. When the node leaves, it is known by its identity as it stood then (per level the
    node's type, its name, else its `index`, `uid` or `key`, and its order among siblings of that
    same identity: shared::NodeIdentity), and `follow` is called with the param that has that
    identity, when the change right before the removal added it (a node made anew before the old
    one left), else with an invalid tree. While it is gone, only a param that a later change adds
    at its identity is followed, never one that was there already and moved up into it (the
    headphone router's two sources are told apart only by their order). Message thread. */
class ParameterReplacementWatch : private TreeStructureHub::Listener
{
public:
    /** `follow` binds the widget to the node given, or shows it unbound for an invalid one (it may
        call watch() with the node). */
    explicit ParameterReplacementWatch (std::function<void (const juce::ValueTree& replacement)> follow);
    ~ParameterReplacementWatch() override;

    /** Watches that node, replacing any earlier watch. A node without a parent is not watched. */
    void watch (const juce::ValueTree& param);

    /** True while the watched node is out of the tree and nothing has taken its place. */
    bool isGone() const { return gone; }

private:
    void treeChildAdded (const juce::ValueTree& parent, const juce::ValueTree& child) override;
    void treeChildRemoved (const juce::ValueTree& parent, const juce::ValueTree& child, int index) override;
    void treeRootAttached (const juce::ValueTree& formerRoot) override;

    bool concerns (const juce::ValueTree& added) const;
    void listenTo (std::shared_ptr<TreeStructureHub>);
    void stop();

    std::function<void (const juce::ValueTree&)> follow;
    std::shared_ptr<TreeStructureHub> hub;
    juce::ValueTree param;
    shared::NodeIdentity identity; ///< the param's identity below the hub's root, taken when it left
    bool gone = false;             ///< the param has left the tree

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterReplacementWatch)
};
