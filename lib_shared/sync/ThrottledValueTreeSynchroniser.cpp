#include "sync/ThrottledValueTreeSynchroniser.h"

#include "core/BinaryFormReader.h"
#include "model/IDs.h"
#include "model/NodeIdentity.h"
#include "sync/ChangeRecordApplier.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

namespace shared
{
namespace
{
constexpr int initialBufferSize = 256;

/** The key under which a property record waits: unique per path (innermost index first, as
    getValueTreePath gives it) and property name. Byte order of this UTF-8 text is the order of
    its characters, so a batch lists its records by path text as before. Built in one string: a
    key per property change is on the path of every edit. */
std::string pendingKey (const juce::Array<int>& path, const juce::Identifier& property)
{
    std::string key;
    key.reserve ((size_t) path.size() * 4 + 16);
    char digits[16];

    for (int i = path.size(); --i >= 0;)
    {
        const auto written = std::to_chars (std::begin (digits), std::end (digits), path.getUnchecked (i));
        key.append (digits, written.ptr).push_back ('.');
    }

    return key.append ("/").append (property.getCharPointer().getAddress());
}

/** The synchronisers holding records for the open ChangeGroup, and how deeply groups are nested.
    Message thread only. */
struct OpenGroups
{
    int depth = 0;
    std::vector<ThrottledValueTreeSynchroniser*> holding;
};

OpenGroups& openGroups()
{
    static OpenGroups groups;
    return groups;
}

bool isMessageThread()
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}
} // namespace

ThrottledValueTreeSynchroniser::ChangeGroup::ChangeGroup()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++openGroups().depth;
}

ThrottledValueTreeSynchroniser::ChangeGroup::~ChangeGroup()
{
    auto& groups = openGroups();

    if (--groups.depth > 0)
        return;

    auto holding = std::move (groups.holding);
    groups.holding.clear();

    for (auto* synchroniser : holding)
        synchroniser->sendGroup();
}

ThrottledValueTreeSynchroniser::ThrottledValueTreeSynchroniser (const juce::ValueTree& treeToWatch,
                                                                std::function<void (const void*, size_t)> sendFunction,
                                                                ValueTreeSynchroniserMode modeToUse,
                                                                EditTargets editTargetsToUse)
    : tree (treeToWatch)
    , send (std::move (sendFunction))
    , mode (modeToUse)
    , editTargets (editTargetsToUse)
{
    jassert (send != nullptr);
    timer = std::make_unique<OnDemandTimer> ("Tree synchroniser", periodMs, [this] { timerTick(); });
    tree.addListener (this);
}

ThrottledValueTreeSynchroniser::~ThrottledValueTreeSynchroniser()
{
    timer.reset();
    tree.removeListener (this);

    if (groupRecords.getDataSize() > 0)
    {
        auto& holding = openGroups().holding;
        holding.erase (std::remove (holding.begin(), holding.end(), this), holding.end());
    }

    const juce::ScopedLock lock (pendingLock);
    pending.clear();
}

void ThrottledValueTreeSynchroniser::stateChanged (const void* data, size_t size)
{
    if (send != nullptr)
        send (data, size);
}

void ThrottledValueTreeSynchroniser::sendFullSyncCallback()
{
    juce::MemoryOutputStream record (initialBufferSize);
    record.writeByte ((char) Synchroniser::fullSync);
    tree.writeToStream (record);
    stateChanged (record.getData(), record.getDataSize());
}

void ThrottledValueTreeSynchroniser::writePropertyRecord (juce::MemoryOutputStream& stream,
                                                          const juce::Array<int>& path,
                                                          const juce::Identifier& property, const juce::var& value,
                                                          const juce::String& identity)
{
    if (editTargets == EditTargets::named)
    {
        Synchroniser::writeHeader (stream, Synchroniser::propertyChanged, path);
        stream.writeString (IDs::editTarget.toString());
        juce::var (identity).writeToStream (stream);
    }

    Synchroniser::writeHeader (stream, Synchroniser::propertyChanged, path);
    stream.writeString (property.toString());
    value.writeToStream (stream);
}

void ThrottledValueTreeSynchroniser::valueTreePropertyChanged (juce::ValueTree& changed,
                                                               const juce::Identifier& property)
{
    // Removals are not sent.
    const auto* value = changed.getPropertyPointer (property);

    if (value == nullptr)
        return;

    // The path is walked once, for both the record's header and its pending key. The record is
    // written into a stream kept for the purpose and copied into its pending block, which keeps
    // its storage when the same property changes again before the batch goes out.
    const auto path = Synchroniser::getValueTreePath (changed, tree);

    if (groupHoldsRecords())
    {
        juce::MemoryOutputStream record (initialBufferSize);
        writePropertyRecord (record, path, property, *value, {});
        holdInGroup (record.getData(), record.getDataSize());
        return;
    }

    auto key = pendingKey (path, property);
    const auto named = editTargets == EditTargets::named;
    const auto identity =
        named ? NodeIdentity::of (changed, tree, NodeIdentity::Naming::everyName).toString() : juce::String();

    // Targets of records already sent are let go here, on the message thread, once nothing is
    // pending; declared before the lock so that they are released after it.
    std::map<std::string, PendingTarget> sent;

    {
        const juce::ScopedLock lock (pendingLock);

        if (named && pending.empty())
            sent.swap (pendingTargets);

        recordScratch.reset();
        writePropertyRecord (recordScratch, path, property, *value, identity);
        pending[key].replaceAll (recordScratch.getData(), recordScratch.getDataSize());
        timer->arm();
    }

    if (named)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        pendingTargets[std::move (key)] = {changed, property, *value, identity};
    }
}

void ThrottledValueTreeSynchroniser::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (!structureChanged())
        return;

    juce::MemoryOutputStream record (initialBufferSize);
    Synchroniser::writeHeader (tree, record, Synchroniser::childAdded, parent);
    record.writeCompressedInt (parent.indexOf (child));
    child.writeToStream (record);
    sendStructuralRecord (record);
}

void ThrottledValueTreeSynchroniser::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int index)
{
    if (!structureChanged())
        return;

    juce::MemoryOutputStream record (initialBufferSize);
    Synchroniser::writeHeader (tree, record, Synchroniser::childRemoved, parent);
    record.writeCompressedInt (index);
    sendStructuralRecord (record);
}

void ThrottledValueTreeSynchroniser::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    if (!structureChanged())
        return;

    juce::MemoryOutputStream record (initialBufferSize);
    Synchroniser::writeHeader (tree, record, Synchroniser::childMoved, parent);
    record.writeCompressedInt (oldIndex);
    record.writeCompressedInt (newIndex);
    sendStructuralRecord (record);
}

bool ThrottledValueTreeSynchroniser::structureChanged()
{
    if (editTargets == EditTargets::named)
        readdressPending();

    return mode == allChanges;
}

void ThrottledValueTreeSynchroniser::readdressPending()
{
    // Message thread: the tree's structure changed, so a pending record's path may now lead to
    // another node. Each is written anew for the node it was made on, or dropped when that node
    // has left the tree. Records the timer took already went out under their old paths, and the
    // receiver checks their identity.
    JUCE_ASSERT_MESSAGE_THREAD

    if (pendingTargets.empty())
        return;

    std::map<std::string, PendingTarget> kept, released;
    juce::StringArray dropped;

    {
        const juce::ScopedLock lock (pendingLock);
        std::map<std::string, juce::MemoryBlock> readdressed;

        for (auto& [key, target] : pendingTargets)
        {
            const auto found = pending.find (key);

            if (found == pending.end())
                continue;

            pending.erase (found);

            if (!target.node.isAChildOf (tree))
            {
                dropped.add (target.identity + " " + target.property.toString());
                continue;
            }

            const auto path = Synchroniser::getValueTreePath (target.node, tree);
            auto newKey = pendingKey (path, target.property);
            target.identity = NodeIdentity::of (target.node, tree, NodeIdentity::Naming::everyName).toString();

            recordScratch.reset();
            writePropertyRecord (recordScratch, path, target.property, target.value, target.identity);
            readdressed[newKey].replaceAll (recordScratch.getData(), recordScratch.getDataSize());
            kept[std::move (newKey)] = std::move (target);
        }

        for (auto& [key, record] : readdressed)
            pending[key] = std::move (record);

        released.swap (pendingTargets);
        pendingTargets.swap (kept);
    }

    for (const auto& edit : dropped)
        juce::Logger::writeToLog ("Pending edit of " + edit + " dropped: its node left the tree");
}

bool ThrottledValueTreeSynchroniser::groupHoldsRecords() const
{
    return mode == allChanges && isMessageThread() && openGroups().depth > 0;
}

void ThrottledValueTreeSynchroniser::holdInGroup (const void* data, size_t size)
{
    if (groupRecords.getDataSize() == 0)
    {
        // What was pending before the group goes first.
        sendPendingChanges();
        openGroups().holding.push_back (this);
    }

    groupRecords.write (data, size);
}

void ThrottledValueTreeSynchroniser::sendGroup()
{
    const juce::MemoryBlock records (groupRecords.getData(), groupRecords.getDataSize());
    groupRecords.reset();

    const juce::ScopedLock lock (sendLock);
    sendPendingLocked();
    sendOrLog (records.getData(), records.getSize());
}

void ThrottledValueTreeSynchroniser::sendStructuralRecord (const juce::MemoryOutputStream& record)
{
    if (groupHoldsRecords())
    {
        holdInGroup (record.getData(), record.getDataSize());
        return;
    }

    const juce::ScopedLock lock (sendLock);
    sendPendingLocked();
    sendOrLog (record.getData(), record.getDataSize());
}

void ThrottledValueTreeSynchroniser::timerTick()
{
    sendPendingChanges();
}

void ThrottledValueTreeSynchroniser::sendPendingChanges()
{
    // A tick running now holds the send lock until its batch is out; waiting for it keeps the
    // records that batch took ahead of whatever the caller sends next.
    const juce::ScopedLock lock (sendLock);
    sendPendingLocked();
}

void ThrottledValueTreeSynchroniser::sendPendingLocked()
{
    // Called with the send lock held: the batch is taken out under the pending lock, which a
    // property change may then take again while the batch is being sent.
    std::map<std::string, juce::MemoryBlock> batchRecords;

    {
        const juce::ScopedLock lock (pendingLock);
        batchRecords.swap (pending);
    }

    if (batchRecords.empty())
        return;

    juce::MemoryOutputStream batch (initialBufferSize);

    for (const auto& [key, record] : batchRecords)
        batch.write (record.getData(), record.getSize());

    sendOrLog (batch.getData(), batch.getDataSize());
}

void ThrottledValueTreeSynchroniser::sendOrLog (const void* data, size_t size)
{
    // A failing send loses this buffer only: the timer and the structural path go on with the
    // next changes.
    try
    {
        stateChanged (data, size);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Tree changes of " + juce::String ((juce::int64) size) +
                                  " bytes not sent: " + juce::String (e.what()));
    }
    catch (...)
    {
        juce::Logger::writeToLog ("Tree changes of " + juce::String ((juce::int64) size) + " bytes not sent");
    }
}

bool ThrottledValueTreeSynchroniser::applyChange (juce::ValueTree& root, const void* data, size_t size,
                                                  juce::ValueTree::Listener* excluded, ApplyScope scope,
                                                  int* numSkipped, const PropertyAdmission& admit,
                                                  const UnappliedEditHandler& unapplied)
{
    return ChangeRecordApplier (root, excluded, scope, admit, unapplied).apply (data, size, numSkipped);
}

void ThrottledValueTreeSynchroniser::logPropertyChange (const juce::String&, const void* data, size_t size)
{
    // Decodes one record as a reader would and keeps nothing of it.
    corvane::network::BinaryFormReader reader (data, size);
    juce::uint8 type = 0;
    int length = 0, index = 0;
    juce::String name;
    juce::var value;

    if (!reader.readByte (type) || type == Synchroniser::fullSync || !reader.readCompressedInt (length))
        return;

    while (--length >= 0)
        if (!reader.readCompressedInt (index))
            return;

    if (type == Synchroniser::propertyChanged && reader.readString (name))
        reader.readVar (value);
}
} // namespace shared
