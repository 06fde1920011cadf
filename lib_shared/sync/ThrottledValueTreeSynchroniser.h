#pragma once

#include "sync/OnDemandTimer.h"
#include "sync/Synchroniser.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace shared
{
/** Keeps a peer's copy of a tree in step: turns every change of the watched tree into a change
    record, holds property records back for up to 50 ms (the last value of each property wins)
    and hands encoded buffers to a send callback; its static applyChange applies received
    buffers to a copy.

    Property records are sent from the synchroniser's own timer thread, which ticks only while
    records are pending (an idle tree wakes nobody), structural records from
    the thread that changed the tree (the message thread). Both send under a send lock of their
    own, which a property change never takes (it takes only the brief pending lock), and pending
    property records always go out before a structural record, so a receiver resolves every path
    against the tree it referred to. A send callback that throws loses that one buffer (logged);
    later changes are sent as usual.

    A client's synchroniser names each edit's target (EditTargets::named): before each property
    record it writes an identity record, a property record at the same path whose name is
    IDs::editTarget and whose value is the text of the node's NodeIdentity below the watched tree
    (Naming::everyName). A receiver that does not know it reads and skips it like any property
    other than `value`; applyChange refuses an edit whose node no longer has that identity. Its
    pending records follow their node: a structural change of the watched tree, heard on the
    message thread, re-addresses them (path and identity made anew) and drops, with a log line,
    those whose node has left the tree.

    A ChangeGroup open on the message thread holds a recording synchroniser's structural records,
    and the property records made meanwhile, in order, and sends them as one buffer when the
    outermost group ends, so that a receiver applies a param's replacement whole.
*/
class ThrottledValueTreeSynchroniser : private juce::ValueTree::Listener
{
public:
    /** Which changes are recorded. */
    enum ValueTreeSynchroniserMode
    {
        allChanges = 0,         ///< properties, and children added, removed and moved
        propertyChangesOnly = 1 ///< property changes only
    };

    /** Which received records applyChange applies. */
    enum class ApplyScope
    {
        allRecords,         ///< every record type
        propertyChangesOnly ///< only records that set the `value` of a `param` tree (a client's
                            ///< edits); the others are read whole and skipped
    };

    /** Whether a received property change may be applied: the tree it names, the property and
        the value. */
    using PropertyAdmission = std::function<bool (const juce::ValueTree&, const juce::Identifier&, const juce::var&)>;

    /** Whether property records are preceded by an identity record that names their target. */
    enum class EditTargets
    {
        unnamed,
        named
    };

    /** An edit that applyChange left unapplied because it could not tell it reaches the node it
        was made on. */
    struct UnappliedEdit
    {
        enum class Reason
        {
            unresolvable, ///< its path leads to no node of the tree
            targetChanged ///< the node at its path does not have the identity its record named
        };

        Reason reason;
        juce::String identity; ///< the identity text its record named; empty without one
    };

    /** Told about each unapplied edit of a received buffer. */
    using UnappliedEditHandler = std::function<void (const UnappliedEdit&)>;

    /** A scope on the message thread during which every synchroniser that records structural
        changes holds its records (the property records made meanwhile too, in order) and sends
        them as one buffer when the outermost scope ends; property records pending when the first
        is held go out before them. A receiver thus applies a node's removal and its replacement's
        addition together, and no other buffer comes between them. Message thread only. */
    class ChangeGroup
    {
    public:
        ChangeGroup();
        ~ChangeGroup();

        JUCE_DECLARE_NON_COPYABLE (ChangeGroup)
    };

    /** The coalescing period. */
    static constexpr int periodMs = 50;

    /** The longest identity text a received identity record may carry. A node's identity in a
        device tree runs to a couple of hundred bytes; a longer one is malformed. */
    static constexpr int maxIdentityBytes = 4096;

    /** Starts recording the changes of `tree`; `send` receives every encoded buffer and must not
        be empty. */
    ThrottledValueTreeSynchroniser (const juce::ValueTree& tree, std::function<void (const void*, size_t)> send,
                                    ValueTreeSynchroniserMode mode, EditTargets editTargets = EditTargets::unnamed);

    /** Stops the timer (waiting for a running tick), stops listening and drops pending records. */
    ~ThrottledValueTreeSynchroniser() override;

    /** Hands an encoded buffer to the send callback; every buffer passes through here. */
    virtual void stateChanged (const void* data, size_t size);

    /** Sends a full-tree record of the watched tree. */
    void sendFullSyncCallback();

    /** Sends the pending property records at once, as the timer does, under the send lock: when
        this returns, every property change made before the call has been handed to the send
        callback, so a message sent on the same link right after it follows them. Any thread. */
    void sendPendingChanges();

    /** Applies the records of a received buffer to `root` in order. Property changes exclude
        `excluded` from the notifications. A record is applied only when it was read whole;
        returns false, leaving the rest unapplied, at the first record that is truncated or
        malformed, and with allRecords at the first whose path does not resolve. With
        propertyChangesOnly (a client's edits) a record whose path does not resolve is read whole
        and skipped, an identity record names the target of the record after it at the same path,
        and an edit whose node does not have that identity is skipped; each such edit is told to
        `unapplied`. An identity record is never applied as a property, in either scope, and one
        whose text is longer than maxIdentityBytes is malformed. When numSkipped is given it
        receives the number of whole records that were left unapplied (identity records are not
        counted). When `admit` is given, a property change that it refuses (target, property,
        value) is left unapplied too, in either scope, and counted. */
    static bool applyChange (juce::ValueTree& root, const void* data, size_t size, juce::ValueTree::Listener* excluded,
                             ApplyScope scope = ApplyScope::allRecords, int* numSkipped = nullptr,
                             const PropertyAdmission& admit = {}, const UnappliedEditHandler& unapplied = {});

    /** This synchroniser as the tree listener that applyChange can exclude, so that changes a
        peer sent are not sent back. */
    juce::ValueTree::Listener* getTreeListener() noexcept { return this; }

    /** Decodes the header, name and value of one record and discards them. */
    static void logPropertyChange (const juce::String& text, const void* data, size_t size);

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void timerTick();

    /** A pending property record's node, kept on the message thread so that the record can be
        re-addressed, and so that no tree handle is ever released on the timer thread. */
    struct PendingTarget
    {
        juce::ValueTree node;
        juce::Identifier property;
        juce::var value;
        juce::String identity;
    };

    void writePropertyRecord (juce::MemoryOutputStream& stream, const juce::Array<int>& path,
                              const juce::Identifier& property, const juce::var& value, const juce::String& identity);
    /** Re-addresses pending records when edit targets are named; true when the change is to be
        recorded. */
    bool structureChanged();
    void readdressPending();
    void sendStructuralRecord (const juce::MemoryOutputStream& record);
    void sendPendingLocked();
    void sendOrLog (const void* data, size_t size);

    bool groupHoldsRecords() const;
    void holdInGroup (const void* data, size_t size);
    void sendGroup();

    juce::ValueTree tree;
    std::function<void (const void*, size_t)> send;
    juce::CriticalSection sendLock;    ///< keeps buffers in order; held by the senders only
    juce::CriticalSection pendingLock; ///< guards pending; never held while sending
    std::map<std::string, juce::MemoryBlock> pending;
    juce::MemoryOutputStream recordScratch; ///< where a property record is written; guarded by pendingLock
    const ValueTreeSynchroniserMode mode;
    const EditTargets editTargets;
    std::map<std::string, PendingTarget> pendingTargets; ///< message thread only; by pending key
    juce::MemoryOutputStream groupRecords;               ///< message thread only; held by a ChangeGroup
    std::unique_ptr<OnDemandTimer> timer;                ///< sends the pending records; armed by each property change

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThrottledValueTreeSynchroniser)
};
} // namespace shared
