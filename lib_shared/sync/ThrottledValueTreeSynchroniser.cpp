#include "sync/ThrottledValueTreeSynchroniser.h"

#include "core/BinaryFormReader.h"
#include "model/IDs.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace shared
{
using corvane::network::BinaryFormReader;
namespace
{
constexpr int initialBufferSize = 256;
constexpr int maximumPathLength = 65535;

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

/** Reads the next `remaining` indices of a path and walks them down from `tree`; false when the
    bytes are missing or an index leaves the tree. Each level holds one tree handle of its own
    (reassigning one handle per level costs twice the reference counting), and the recursion is
    no deeper than the tree, since a level is entered only through a child that exists. */
bool descend (BinaryFormReader& reader, const juce::ValueTree& tree, int remaining, juce::ValueTree& target)
{
    if (remaining == 0)
    {
        target = tree;
        return target.isValid();
    }

    int index = 0;

    if (!reader.readCompressedInt (index) || !juce::isPositiveAndBelow (index, tree.getNumChildren()))
        return false;

    return descend (reader, tree.getChild (index), remaining - 1, target);
}

/** Reads a record's path and walks it down from `root`; false when the bytes are missing or an
    index leaves the tree. */
bool readPath (BinaryFormReader& reader, const juce::ValueTree& root, juce::ValueTree& target)
{
    int length = 0;

    if (!reader.readCompressedInt (length) || !juce::isPositiveAndNotGreaterThan (length, maximumPathLength))
        return false;

    return descend (reader, root, length, target);
}

/** The property name `text` (`length` bytes of valid UTF-8): the name `tree` already holds when it
    has that property, as it has for nearly every change, else the name made anew. Making a name
    looks it up in the process-wide pool under a lock, the dearest step of applying a record. */
juce::Identifier propertyName (const juce::ValueTree& tree, const char* text, size_t length)
{
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        auto name = tree.getPropertyName (i);
        const auto* held = name.getCharPointer().getAddress();

        if (std::strncmp (held, text, length) == 0 && held[length] == 0)
            return name;
    }

    return juce::Identifier (juce::String::fromUTF8 (text, (int) length));
}

/** Reads one record after its header and applies it unless the scope skips it; `skipped` is
    set when the record was read whole and left unapplied. */
bool readAndApplyRecord (BinaryFormReader& reader, juce::uint8 type, juce::ValueTree& target,
                         juce::ValueTree::Listener* excluded, ThrottledValueTreeSynchroniser::ApplyScope scope,
                         const ThrottledValueTreeSynchroniser::PropertyAdmission& admit, bool& skipped)
{
    const auto all = scope == ThrottledValueTreeSynchroniser::ApplyScope::allRecords;
    skipped = !all;

    switch (type)
    {
        case Synchroniser::propertyChanged:
        {
            const char* text = nullptr;
            size_t length = 0;
            juce::var value;

            if (!reader.readStringInPlace (text, length) || length == 0 || !reader.readVar (value))
                return false;

            const auto name = propertyName (target, text, length);

            // A client may set only the value of a parameter: anything else (a device's key, the
            // published value models, command lists) is the service's own.
            skipped = (!all && !(name == IDs::value && target.hasType (IDs::param))) ||
                      (admit != nullptr && !admit (target, name, value));

            if (!skipped)
                target.setPropertyExcludingListener (excluded, name, value, nullptr);

            return true;
        }

        case Synchroniser::propertyRemoved:
        {
            juce::String name;

            if (!reader.readString (name) || name.isEmpty())
                return false;

            if (all)
                target.removeProperty (juce::Identifier (name), nullptr);

            return true;
        }

        case Synchroniser::childAdded:
        {
            int index = 0;
            juce::ValueTree child;

            if (!reader.readCompressedInt (index) || !reader.readTree (child))
                return false;

            if (all && child.isValid())
                target.addChild (child, index, nullptr);

            return true;
        }

        case Synchroniser::childRemoved:
        {
            int index = 0;

            if (!reader.readCompressedInt (index))
                return false;

            if (all && juce::isPositiveAndBelow (index, target.getNumChildren()))
                target.removeChild (index, nullptr);

            return true;
        }

        case Synchroniser::childMoved:
        {
            int oldIndex = 0, newIndex = 0;

            if (!reader.readCompressedInt (oldIndex) || !reader.readCompressedInt (newIndex))
                return false;

            if (all && juce::isPositiveAndBelow (oldIndex, target.getNumChildren()) &&
                juce::isPositiveAndBelow (newIndex, target.getNumChildren()))
                target.moveChild (oldIndex, newIndex, nullptr);

            return true;
        }

        case Synchroniser::fullSync:
        {
            // Whole trees travel as their own message; the record is read past, never applied.
            juce::ValueTree ignored;
            return reader.readTree (ignored);
        }

        default:
            // A type of unknown length: nothing after it can be read reliably.
            return false;
    }
}
} // namespace

ThrottledValueTreeSynchroniser::ThrottledValueTreeSynchroniser (const juce::ValueTree& treeToWatch,
                                                                std::function<void (const void*, size_t)> sendFunction,
                                                                ValueTreeSynchroniserMode modeToUse)
    : tree (treeToWatch)
    , send (std::move (sendFunction))
    , mode (modeToUse)
{
    jassert (send != nullptr);
    timer = std::make_unique<OnDemandTimer> ("Tree synchroniser", periodMs, [this] { timerTick(); });
    tree.addListener (this);
}

ThrottledValueTreeSynchroniser::~ThrottledValueTreeSynchroniser()
{
    timer.reset();
    tree.removeListener (this);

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
    auto key = pendingKey (path, property);

    const juce::ScopedLock lock (pendingLock);
    recordScratch.reset();
    Synchroniser::writeHeader (recordScratch, Synchroniser::propertyChanged, path);
    recordScratch.writeString (property.toString());
    value->writeToStream (recordScratch);
    pending[std::move (key)].replaceAll (recordScratch.getData(), recordScratch.getDataSize());
    timer->arm();
}

void ThrottledValueTreeSynchroniser::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (mode != allChanges)
        return;

    juce::MemoryOutputStream record (initialBufferSize);
    Synchroniser::writeHeader (tree, record, Synchroniser::childAdded, parent);
    record.writeCompressedInt (parent.indexOf (child));
    child.writeToStream (record);
    sendStructuralRecord (record);
}

void ThrottledValueTreeSynchroniser::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int index)
{
    if (mode != allChanges)
        return;

    juce::MemoryOutputStream record (initialBufferSize);
    Synchroniser::writeHeader (tree, record, Synchroniser::childRemoved, parent);
    record.writeCompressedInt (index);
    sendStructuralRecord (record);
}

void ThrottledValueTreeSynchroniser::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    if (mode != allChanges)
        return;

    juce::MemoryOutputStream record (initialBufferSize);
    Synchroniser::writeHeader (tree, record, Synchroniser::childMoved, parent);
    record.writeCompressedInt (oldIndex);
    record.writeCompressedInt (newIndex);
    sendStructuralRecord (record);
}

void ThrottledValueTreeSynchroniser::sendStructuralRecord (const juce::MemoryOutputStream& record)
{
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
                                                  int* numSkipped, const PropertyAdmission& admit)
{
    BinaryFormReader reader (data, size);

    if (numSkipped != nullptr)
        *numSkipped = 0;

    while (!reader.isExhausted())
    {
        juce::uint8 type = 0;
        juce::ValueTree target;

        // A full-tree record carries no path: the whole tree follows its type byte.
        if (!reader.readByte (type) || (type != Synchroniser::fullSync && !readPath (reader, root, target)))
            return false;

        bool skipped = false;

        if (!readAndApplyRecord (reader, type, target, excluded, scope, admit, skipped))
            return false;

        if (skipped && numSkipped != nullptr)
            ++*numSkipped;
    }

    return true;
}

void ThrottledValueTreeSynchroniser::logPropertyChange (const juce::String&, const void* data, size_t size)
{
    // Decodes one record as a reader would and keeps nothing of it.
    BinaryFormReader reader (data, size);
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
