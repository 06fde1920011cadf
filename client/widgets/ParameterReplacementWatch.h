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
    moved put it. When the node leaves, it is known by its identity below the node it left, which
    stays (per level the node's type, its name, else its `index`, `uid` or `key`, and its order
    among siblings of that same identity: shared::NodeIdentity), and `follow` is called with the
    param that has that identity there, when the change right before the removal added it (a node
    made anew before the old one left), else with an invalid tree. While it is gone, only a param
    that a later change adds at its identity is followed, never one that was there already and
    moved up into it (the headphone router's two sources are told apart only by their order).

    The identity is told from within the param's own `Device`: it moves up only when the node it is
    told from leaves too, and never above the device, whose units of one model differ only by their
    order, which another unit coming or going changes. A param whose device has left is gone for
    good: no param of another device ever takes its place, and the watch lets go of the device. A
    unit unplugged and plugged back is such another device to the watch: the window showing it
    binds its controls again, not the watch. Message thread. */
class ParameterReplacementWatch : private TreeStructureHub::Listener
{
public:
    /** `follow` binds the widget to the node given, or shows it unbound for an invalid one (it may
        call watch() with the node, or let go of the watch). */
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
    /** Tells the param from `parent`, which stays, now that `left` (the param or the anchor) has
        left it with `child`. */
    void anchorAt (const juce::ValueTree& parent, const juce::ValueTree& child, int index, const juce::ValueTree& left);
    void listenTo (std::shared_ptr<TreeStructureHub>);
    void stop();

    std::function<void (const juce::ValueTree&)> follow;
    std::shared_ptr<TreeStructureHub> hub;
    juce::ValueTree param;
    juce::ValueTree device;        ///< the `Device` the param belongs to, when it lies below one, until it left
    juce::ValueTree anchor;        ///< while gone: the node the identity is told from; invalid once the device left
    shared::NodeIdentity identity; ///< while gone: the param's identity below the anchor
    bool gone = false;             ///< the param has left the tree

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterReplacementWatch)
};
