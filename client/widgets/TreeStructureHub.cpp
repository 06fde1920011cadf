#include "TreeStructureHub.h"

#include <algorithm>
#include <vector>

namespace
{
/** The hubs alive, each held by its listeners' owners only. */
std::vector<std::weak_ptr<TreeStructureHub>>& liveHubs()
{
    static std::vector<std::weak_ptr<TreeStructureHub>> hubs;
    return hubs;
}
} // namespace

std::shared_ptr<TreeStructureHub> TreeStructureHub::forRoot (const juce::ValueTree& tree)
{
    const auto root = tree.getRoot();
    auto& hubs = liveHubs();
    hubs.erase (std::remove_if (hubs.begin(), hubs.end(), [] (const auto& hub) { return hub.expired(); }), hubs.end());

    for (const auto& weak : hubs)
        if (auto hub = weak.lock(); hub != nullptr && hub->root == root)
            return hub;

    std::shared_ptr<TreeStructureHub> hub (new TreeStructureHub (root));
    hubs.push_back (hub);
    return hub;
}

TreeStructureHub::TreeStructureHub (const juce::ValueTree& rootToWatch)
    : root (rootToWatch)
{
    root.addListener (this);
}

TreeStructureHub::~TreeStructureHub()
{
    root.removeListener (this);
}

void TreeStructureHub::addListener (Listener* listener)
{
    listeners.add (listener);
}

void TreeStructureHub::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void TreeStructureHub::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    const auto keepAlive = tell ([&] (Listener& listener) { listener.treeChildAdded (parent, child); });
    addedJustBefore = child;
    triggerAsyncUpdate();
}

void TreeStructureHub::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    const auto keepAlive = tell ([&] (Listener& listener) { listener.treeChildRemoved (parent, child, index); });
    addedJustBefore = {};
}

void TreeStructureHub::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    // A move is a change of its own: a node added before it was not added right before what follows.
    addedJustBefore = {};
}

void TreeStructureHub::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // The most frequent change of a device tree: a test and nothing more while nothing was added.
    if (addedJustBefore.isValid())
        addedJustBefore = {};
}

void TreeStructureHub::handleAsyncUpdate()
{
    addedJustBefore = {};
}

void TreeStructureHub::valueTreeParentChanged (juce::ValueTree& tree)
{
    // Only the root's own change reaches a listener of the root; it can only have gained a parent.
    if (tree != root || !root.getParent().isValid())
        return;

    const auto keepAlive = tell ([this] (Listener& listener) { listener.treeRootAttached (root); });
}

std::shared_ptr<TreeStructureHub> TreeStructureHub::tell (const std::function<void (Listener&)>& report)
{
    // A listener may let go of the hub from inside a report, as the last one to hold it: the hub
    // lives on until its handler of the change has finished, not only to the report's end.
    auto keepAlive = shared_from_this();

    // JUCE's listener loop parks its iterator's address in the list and takes it back when the
    // loop ends; g++ 12 cannot follow that and reports a dangling store.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call (report);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    return keepAlive;
}
