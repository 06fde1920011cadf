#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/** One listener on the root of a tree for every widget bound somewhere below it: children added
    and removed anywhere in the tree are handed on to the hub's listeners, and a property change
    (by far the most frequent change of a device tree) costs one empty call, however many widgets
    listen. The hub also remembers what the structural change before the one being reported added,
    so that a listener can tell a node made anew just before its old one left. A hub exists while
    someone holds it, and a listener may let go of it from inside a report, also as its last
    holder; forRoot() gives every caller of one root the same hub. Message thread. */
class TreeStructureHub : public std::enable_shared_from_this<TreeStructureHub>,
                         private juce::ValueTree::Listener,
                         private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A child was added to `parent`, somewhere below the root. */
        virtual void treeChildAdded (const juce::ValueTree& parent, const juce::ValueTree& child) = 0;

        /** A child was removed from `parent` at that index, somewhere below the root. */
        virtual void treeChildRemoved (const juce::ValueTree& parent, const juce::ValueTree& child, int index) = 0;

        /** The root was added to another tree: it is no longer the root, and this hub no longer
            hears a removal above it. */
        virtual void treeRootAttached (const juce::ValueTree& formerRoot) = 0;
    };

    /** The hub of the root of that tree (of the tree itself when it has no parent). */
    static std::shared_ptr<TreeStructureHub> forRoot (const juce::ValueTree& tree);

    ~TreeStructureHub() override;

    const juce::ValueTree& getRoot() const { return root; }

    /** The child that the structural change right before the one being reported added, or an
        invalid tree when that change removed or moved a child, when a property changed since, or
        when the message loop has turned since (what a peer sends as one change is applied in one
        turn). */
    const juce::ValueTree& getAddedJustBefore() const { return addedJustBefore; }

    void addListener (Listener*);
    void removeListener (Listener*);

    /** How many listen: one per bound widget below the root. */
    int getNumListeners() const { return listeners.size(); }

private:
    explicit TreeStructureHub (const juce::ValueTree& root);

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;
    void valueTreeParentChanged (juce::ValueTree& tree) override;
    /** Hands a change to every listener; the hub given back keeps it alive while the caller
        finishes with the change. */
    [[nodiscard]] std::shared_ptr<TreeStructureHub> tell (const std::function<void (Listener&)>& report);

    juce::ValueTree root;
    juce::ValueTree addedJustBefore;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeStructureHub)
};
