#include "core/BinaryFormReader.h"
#include "model/IDs.h"
#include "model/NodeIdentity.h"
#include "sync/ThrottledValueTreeSynchroniser.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace shared;
using corvane::network::BinaryFormReader;
using Synchro = ThrottledValueTreeSynchroniser;

namespace
{
/** Collects the buffers a synchroniser sends, from whichever thread sends them. */
struct SentBuffers
{
    std::function<void (const void*, size_t)> callback()
    {
        return [this] (const void* data, size_t size)
        {
            const juce::ScopedLock lock (mutex);
            buffers.add (juce::MemoryBlock (data, size));
        };
    }

    juce::Array<juce::MemoryBlock> get() const
    {
        const juce::ScopedLock lock (mutex);
        return buffers;
    }

    int size() const { return get().size(); }

    bool waitFor (int count) const
    {
        return corvane::test::pumpUntil ([&] { return size() >= count; });
    }

    juce::CriticalSection mutex;
    juce::Array<juce::MemoryBlock> buffers;
};

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
        block.append (&v, 1);

    return block;
}

juce::ValueTree makeTree()
{
    juce::ValueTree root (IDs::Node);

    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree child (IDs::Device);
        child.setProperty (IDs::index, i, nullptr);

        for (int j = 0; j < 6; ++j)
            child.appendChild (juce::ValueTree (IDs::param).setProperty (IDs::index, j, nullptr), nullptr);

        root.appendChild (child, nullptr);
    }

    return root;
}

juce::MemoryBlock record (const juce::ValueTree& root, const juce::ValueTree& target, const juce::Identifier& property,
                          const juce::var& value)
{
    juce::MemoryOutputStream out;
    Synchroniser::writeHeader (root, out, Synchroniser::propertyChanged, target);
    out.writeString (property.toString());
    value.writeToStream (out);
    return out.getMemoryBlock();
}

bool apply (juce::ValueTree& root, const juce::MemoryBlock& block, juce::ValueTree::Listener* excluded = nullptr,
            Synchro::ApplyScope scope = Synchro::ApplyScope::allRecords, int* numSkipped = nullptr)
{
    return Synchro::applyChange (root, block.getData(), block.getSize(), excluded, scope, numSkipped);
}
} // namespace

TEST (ChangeRecords, GoldenPropertyRecordAndRootPath)
{
    auto root = makeTree();
    juce::ValueTree deep (IDs::param);
    auto holder = juce::ValueTree (IDs::State);
    for (int i = 0; i < 5; ++i)
        holder.appendChild (juce::ValueTree (IDs::param), nullptr);
    holder.appendChild (deep, nullptr);
    root.getChild (2).removeAllChildren (nullptr);
    root.getChild (2).appendChild (holder, nullptr);

    SentBuffers sent;
    Synchro synchroniser (root, sent.callback(), Synchro::allChanges);
    deep.setProperty (IDs::value, 3, nullptr);
    ASSERT_TRUE (sent.waitFor (1));

    EXPECT_EQ (sent.get()[0], bytes ({0x01, 0x01, 0x03, 0x01, 0x02, 0x00, 0x01, 0x05, 0x76, 0x61, 0x6C,
                                      0x75, 0x65, 0x00, 0x01, 0x05, 0x01, 0x03, 0x00, 0x00, 0x00}));

    root.setProperty (IDs::uid, 300, nullptr);
    ASSERT_TRUE (sent.waitFor (2));
    const auto rootRecord = sent.get()[1];
    EXPECT_EQ (rootRecord[0], 0x01);
    EXPECT_EQ (rootRecord[1], 0x00); // path length 0, no indices
    EXPECT_EQ (juce::String (static_cast<const char*> (rootRecord.getData()) + 2), "uid");
    // 300 is 2C 01 00 00 in the var form; compressed ints of the path would be 02 2C 01.
    EXPECT_EQ (rootRecord.getSize(), 2u + 4u + 7u);
}

TEST (ChangeRecords, PropertyChangesCoalescePerPropertyAndPeriod)
{
    // The burst takes microseconds, but a tick of the timer thread may still fall inside it;
    // such an attempt proves nothing and is made again on a fresh tree.
    auto root = makeTree();
    auto target = root.getChild (1).getChild (4);
    auto sent = std::make_unique<SentBuffers>();
    auto synchroniser = std::make_unique<Synchro> (root, sent->callback(), Synchro::propertyChangesOnly);

    for (int attempt = 0;; ++attempt)
    {
        for (int i = 1; i <= 10; ++i)
            target.setProperty (IDs::value, i, nullptr);

        target.setProperty (IDs::name, "Vol", nullptr);
        ASSERT_TRUE (sent->waitFor (1));
        corvane::test::pumpFor (3 * Synchro::periodMs);

        if (sent->size() == 1 || attempt == 4)
            break;

        synchroniser.reset();
        root = makeTree();
        target = root.getChild (1).getChild (4);
        sent = std::make_unique<SentBuffers>();
        synchroniser = std::make_unique<Synchro> (root, sent->callback(), Synchro::propertyChangesOnly);
    }

    ASSERT_EQ (sent->size(), 1);
    const auto batch = sent->get()[0];
    const auto expectedValue = record (root, target, IDs::value, 10);
    const auto expectedName = record (root, target, IDs::name, "Vol");
    EXPECT_EQ (batch.getSize(), expectedValue.getSize() + expectedName.getSize());

    auto copy = makeTree();
    EXPECT_TRUE (apply (copy, batch));
    EXPECT_EQ ((int) copy.getChild (1).getChild (4)[IDs::value], 10);
    EXPECT_EQ (copy.getChild (1).getChild (4)[IDs::name].toString(), "Vol");

    // A local removal is not sent; a received type-6 record removes the property.
    target.removeProperty (IDs::name, nullptr);
    corvane::test::pumpFor (3 * Synchro::periodMs);
    EXPECT_EQ (sent->size(), 1);

    juce::MemoryOutputStream removal;
    Synchroniser::writeHeader (root, removal, Synchroniser::propertyRemoved, target);
    removal.writeString ("name");
    EXPECT_TRUE (apply (copy, removal.getMemoryBlock()));
    EXPECT_FALSE (copy.getChild (1).getChild (4).hasProperty (IDs::name));
}

TEST (ChangeRecords, ARecordSetsExactlyThePropertyItNames)
{
    // Names the target holds, a prefix and an extension of held names, and names it lacks.
    auto root = makeTree();
    auto target = root.getChild (0).getChild (1);
    target.setProperty ("valueX", 1, nullptr).setProperty (IDs::value, 2, nullptr);

    for (const char* name : {"value", "valueX", "val", "valueXY", "index", "n\xc3\xa9w"})
    {
        const juce::Identifier property (juce::String::fromUTF8 (name));
        auto copy = root.createCopy();
        ASSERT_TRUE (apply (copy, record (root, target, property, 42))) << name;

        const auto changed = copy.getChild (0).getChild (1);
        EXPECT_EQ (changed.getNumProperties(), target.getNumProperties() + (target.hasProperty (property) ? 0 : 1))
            << name;
        EXPECT_EQ ((int) changed[property], 42) << name;

        for (int i = 0; i < target.getNumProperties(); ++i)
        {
            const auto other = target.getPropertyName (i);

            if (other != property)
            {
                EXPECT_EQ (changed[other], target[other]) << name;
            }
        }
    }
}

TEST (ChangeRecords, StructuralChangesByMode)
{
    auto root = makeTree();
    SentBuffers propertiesOnly, all;
    Synchro clientSide (root, propertiesOnly.callback(), Synchro::propertyChangesOnly);

    {
        Synchro serviceSide (root, all.callback(), Synchro::allChanges);

        // A pending property record goes out before the structural record that follows it.
        root.getChild (0).getChild (5).setProperty (IDs::value, 1, nullptr);
        root.getChild (0).removeChild (0, nullptr);
        ASSERT_EQ (all.size(), 2);
        EXPECT_EQ (all.get()[0], record (makeTree(), makeTree().getChild (0).getChild (5), IDs::value, 1));
        EXPECT_EQ (all.get()[1][0], Synchroniser::childRemoved);

        root.getChild (1).moveChild (0, 3, nullptr);
        root.getChild (2).appendChild (juce::ValueTree (IDs::CMDs), nullptr);
        EXPECT_EQ (all.size(), 4);

        // Replaying everything on a copy gives the same tree.
        auto copy = makeTree();

        for (const auto& block : all.get())
            EXPECT_TRUE (apply (copy, block));

        EXPECT_TRUE (copy.isEquivalentTo (root));
    }

    // Pending records die with the synchroniser: once it has ended (its timer thread with it),
    // nothing of them has been sent. A tick of its timer between the change and that end sends the
    // record before the end, which proves nothing: such an attempt is made again with another one.
    for (int attempt = 0;; ++attempt)
    {
        SentBuffers ending;

        {
            Synchro serviceSide (root, ending.callback(), Synchro::allChanges);
            root.setProperty (IDs::uid, attempt + 1, nullptr);
        }

        if (ending.size() == 0 || attempt == 4)
        {
            EXPECT_EQ (ending.size(), 0);
            break;
        }
    }

    EXPECT_EQ (all.size(), 4);
    ASSERT_TRUE (propertiesOnly.waitFor (1));

    for (const auto& block : propertiesOnly.get())
        EXPECT_EQ (block[0], Synchroniser::propertyChanged);
}

TEST (ChangeRecords, ApplyStopsAtUnresolvedPathAndSkipsBadIndices)
{
    auto source = makeTree();
    auto first = record (source, source.getChild (0), IDs::name, "a");
    auto third = record (source, source.getChild (2), IDs::name, "c");

    juce::MemoryOutputStream badPath;
    badPath.writeByte (Synchroniser::propertyChanged);
    badPath.writeCompressedInt (1);
    badPath.writeCompressedInt (7);
    badPath.writeString ("name");
    juce::var ("b").writeToStream (badPath);

    juce::MemoryBlock buffer (first);
    buffer.append (badPath.getData(), badPath.getDataSize());
    buffer.append (third.getData(), third.getSize());

    auto copy = makeTree();
    EXPECT_FALSE (apply (copy, buffer));
    EXPECT_EQ (copy.getChild (0)[IDs::name].toString(), "a");
    EXPECT_FALSE (copy.getChild (2).hasProperty (IDs::name));

    // A remove and moves with an index out of range are skipped, a move in the middle is
    // applied, and the records after them are applied too.
    juce::MemoryOutputStream structural;
    Synchroniser::writeHeader (source, structural, Synchroniser::childRemoved, source.getChild (1));
    structural.writeCompressedInt (40);

    for (const auto& [from, to] : {std::pair{0, 6}, std::pair{6, 0}, std::pair{-1, 2}})
    {
        Synchroniser::writeHeader (source, structural, Synchroniser::childMoved, source.getChild (1));
        structural.writeCompressedInt (from);
        structural.writeCompressedInt (to);
    }

    Synchroniser::writeHeader (source, structural, Synchroniser::childMoved, source.getChild (1));
    structural.writeCompressedInt (0);
    structural.writeCompressedInt (5);
    structural.write (third.getData(), third.getSize());

    auto other = makeTree();
    EXPECT_TRUE (apply (other, structural.getMemoryBlock()));
    EXPECT_EQ (other.getChild (1).getNumChildren(), 6);
    EXPECT_EQ ((int) other.getChild (1).getChild (5)[IDs::index], 0);
    EXPECT_EQ (other.getChild (2)[IDs::name].toString(), "c");
}

TEST (ChangeRecords, TruncatedOrMalformedRecordsChangeNothing)
{
    auto source = makeTree();
    juce::MemoryOutputStream records;
    records << record (source, source.getChild (1).getChild (2), IDs::value, juce::Array<juce::var>{1, "two", 3.5});

    juce::ValueTree added (IDs::Device);
    added.setProperty (IDs::name, "new", nullptr).appendChild (juce::ValueTree (IDs::State), nullptr);
    Synchroniser::writeHeader (source, records, Synchroniser::childAdded, source);
    records.writeCompressedInt (1);
    added.writeToStream (records);

    const auto whole = records.getMemoryBlock();
    const auto firstSize =
        record (source, source.getChild (1).getChild (2), IDs::value, juce::Array<juce::var>{1, "two", 3.5}).getSize();

    for (size_t cut = 1; cut < whole.getSize(); ++cut)
    {
        auto copy = makeTree();
        // Only a cut exactly between the two records leaves whole records.
        EXPECT_EQ (Synchro::applyChange (copy, whole.getData(), cut, nullptr), cut == firstSize) << cut;

        if (cut < firstSize)
        {
            EXPECT_TRUE (copy.isEquivalentTo (makeTree())) << cut;
        }

        EXPECT_EQ (copy.getNumChildren(), 3) << cut;
    }

    auto copy = makeTree();
    EXPECT_TRUE (apply (copy, whole));
    EXPECT_EQ (copy.getChild (1)[IDs::name].toString(), "new");

    // Unknown record types, hostile counts and invalid text stop the buffer.
    const juce::MemoryBlock hostile[] = {
        bytes ({0x09, 0x00}),
        bytes ({0x01, 0x00, 'n', 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}),             // var longer than the buffer
        bytes ({0x01, 0x00, 'n', 0x00, 0x03, 0x07, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}), // array count beyond the bytes
        bytes ({0x01, 0x00, 0xC3, 0x28, 0x00, 0x00}),                              // invalid UTF-8 name
        bytes ({0x01, 0x00, 0x00, 0x00}),                                          // empty name
        bytes ({0x03, 0x00, 0x00, 'A', 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}),       // property count beyond the bytes
        bytes ({0x01, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}),                              // path length above 65535
        bytes ({0x01, 0x85, 0, 0, 0, 0, 0}),                                       // compressed int of 5 bytes
    };

    for (const auto& block : hostile)
    {
        auto target = makeTree();
        EXPECT_FALSE (apply (target, block));
        EXPECT_TRUE (target.isEquivalentTo (makeTree()));
    }
}

TEST (ChangeRecords, PropertyOnlyScopeSkipsStructuralRecords)
{
    auto source = makeTree();
    juce::MemoryOutputStream records;
    Synchroniser::writeHeader (source, records, Synchroniser::childRemoved, source);
    records.writeCompressedInt (0);
    Synchroniser::writeHeader (source, records, Synchroniser::childAdded, source);
    records.writeCompressedInt (0);
    juce::ValueTree (IDs::Device).writeToStream (records);
    Synchroniser::writeHeader (source, records, Synchroniser::childMoved, source);
    records.writeCompressedInt (0);
    records.writeCompressedInt (2);
    Synchroniser::writeHeader (source, records, Synchroniser::propertyRemoved, source.getChild (0));
    records.writeString ("index");
    // A full-tree record has no path: the tree follows its type byte.
    records.writeByte ((char) Synchroniser::fullSync);
    source.writeToStream (records);

    // Property records other than a parameter's value: a device's key, a parameter's other
    // properties, the root's.
    records << record (source, source.getChild (0), IDs::name, "edited");
    records << record (source, source.getChild (0), IDs::key, 99);
    records << record (source, source.getChild (1).getChild (2), IDs::index, 40);
    records << record (source, source, IDs::uid, 1234);
    records << record (source, source.getChild (1).getChild (2), IDs::value, 0.5);

    auto copy = makeTree();
    int skipped = -1;
    EXPECT_TRUE (apply (copy, records.getMemoryBlock(), nullptr, Synchro::ApplyScope::propertyChangesOnly, &skipped));
    EXPECT_EQ (skipped, 9);

    auto expected = makeTree();
    expected.getChild (1).getChild (2).setProperty (IDs::value, 0.5, nullptr);
    EXPECT_TRUE (copy.isEquivalentTo (expected));
}

// The reader reads a full-tree record as the writer writes it (the tree right after the type
// byte) and reads past it whole, in either scope, so the records after it still apply.
TEST (ChangeRecords, AWrittenFullTreeRecordIsReadPastWhole)
{
    auto source = makeTree();
    SentBuffers sent;
    Synchro synchroniser (source, sent.callback(), Synchro::allChanges);
    synchroniser.sendFullSyncCallback();
    ASSERT_EQ (sent.size(), 1);

    juce::MemoryOutputStream records;
    records << sent.get()[0];
    records << record (source, source.getChild (1).getChild (2), IDs::value, 0.25);

    for (auto scope : {Synchro::ApplyScope::allRecords, Synchro::ApplyScope::propertyChangesOnly})
    {
        auto copy = makeTree();
        copy.getChild (0).setProperty (IDs::name, "own", nullptr);
        auto expected = copy.createCopy();
        expected.getChild (1).getChild (2).setProperty (IDs::value, 0.25, nullptr);

        EXPECT_TRUE (apply (copy, records.getMemoryBlock(), nullptr, scope));
        EXPECT_TRUE (copy.isEquivalentTo (expected));
    }

    // Cut inside the tree: the record is not whole and nothing after it is read.
    auto cut = makeTree();
    EXPECT_FALSE (apply (cut, juce::MemoryBlock (sent.get()[0].getData(), sent.get()[0].getSize() - 1)));
    EXPECT_TRUE (cut.isEquivalentTo (makeTree()));
}

// A send callback that throws loses that one buffer, on the timer's path and on the structural
// path alike; the synchroniser keeps sending what changes later.
TEST (ChangeRecords, AThrowingSendLosesOneBufferAndLaterChangesAreSent)
{
    for (const bool structural : {false, true})
    {
        auto tree = makeTree();
        SentBuffers sent;
        auto keep = sent.callback();
        std::atomic<int> calls{0};
        const corvane::test::LogCapture log;
        Synchro synchroniser (
            tree,
            [&] (const void* data, size_t size)
            {
                if (calls++ == 0)
                    throw std::runtime_error ("the link is gone");

                keep (data, size);
            },
            Synchro::allChanges);

        if (structural)
            tree.appendChild (juce::ValueTree (IDs::Device), nullptr);
        else
            tree.getChild (0).setProperty (IDs::name, "lost", nullptr);

        // The timer thread logs after the throw has left the callback: wait for the line itself.
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return log.contains ("not sent: the link is gone"); }))
            << structural;

        tree.getChild (1).setProperty (IDs::name, "sent", nullptr);
        ASSERT_TRUE (sent.waitFor (1)) << structural;
        auto copy = makeTree();
        EXPECT_TRUE (apply (copy, sent.get().getLast())) << structural;
        EXPECT_EQ (copy.getChild (1)[IDs::name].toString(), "sent") << structural;
    }
}

TEST (ChangeRecords, ExcludedSynchroniserDoesNotEchoAppliedChanges)
{
    auto mirror = makeTree();
    SentBuffers sent;
    Synchro synchroniser (mirror, sent.callback(), Synchro::propertyChangesOnly);

    EXPECT_TRUE (apply (mirror, record (mirror, mirror.getChild (2), IDs::name, "x"), synchroniser.getTreeListener()));
    EXPECT_EQ (mirror.getChild (2)[IDs::name].toString(), "x");

    // A local edit after it is still sent, so the quiet period shows the exclusion at work.
    mirror.getChild (1).setProperty (IDs::name, "local", nullptr);
    ASSERT_TRUE (sent.waitFor (1));
    corvane::test::pumpFor (3 * Synchro::periodMs);
    ASSERT_EQ (sent.size(), 1);
    EXPECT_EQ (sent.get()[0], record (mirror, mirror.getChild (1), IDs::name, "local"));
}

TEST (BinaryFormReader, ReadsWhatJuceWrites)
{
    juce::MemoryBlock blob ("\x01\x00\x02", 3);
    const juce::var values[] = {juce::var(),
                                0,
                                -1,
                                300,
                                (juce::int64) 1 << 40,
                                0.1,
                                true,
                                false,
                                "",
                                "héllo",
                                blob,
                                juce::Array<juce::var>{1, juce::Array<juce::var>{"x"}, juce::var()}};

    for (const auto& value : values)
    {
        juce::MemoryOutputStream out;
        value.writeToStream (out);
        BinaryFormReader reader (out.getData(), out.getDataSize());
        juce::var read;
        ASSERT_TRUE (reader.readVar (read)) << value.toString();
        EXPECT_TRUE (reader.isExhausted());
        EXPECT_TRUE (read.equalsWithSameType (value) || (value.isArray() && read.toString() == value.toString()))
            << value.toString();
    }

    // The compressed ints of the change records, byte for byte.
    const std::pair<juce::MemoryBlock, int> golden[] = {
        {bytes ({0x00}), 0}, {bytes ({0x01, 0x05}), 5}, {bytes ({0x02, 0x2C, 0x01}), 300}, {bytes ({0x81, 0x01}), -1}};

    for (const auto& [encoded, value] : golden)
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (value);
        EXPECT_EQ (out.getMemoryBlock(), encoded) << value;

        BinaryFormReader reader (encoded.getData(), encoded.getSize());
        int read = 99;
        EXPECT_TRUE (reader.readCompressedInt (read));
        EXPECT_EQ (read, value);
    }

    for (int value : {0, 5, 300, -1, 2147483647, -2147483647})
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (value);
        BinaryFormReader reader (out.getData(), out.getDataSize());
        int read = 0;
        EXPECT_TRUE (reader.readCompressedInt (read));
        EXPECT_EQ (read, value);
    }

    auto tree = makeTree();
    tree.getChild (1).setProperty (IDs::name, "Ünïcode", nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    juce::ValueTree (IDs::Device).writeToStream (out);
    juce::ValueTree().writeToStream (out);

    BinaryFormReader reader (out.getData(), out.getDataSize());
    juce::ValueTree first, second, third (IDs::Nodes);
    ASSERT_TRUE (reader.readTree (first));
    ASSERT_TRUE (reader.readTree (second));
    ASSERT_TRUE (reader.readTree (third));
    EXPECT_TRUE (reader.isExhausted());
    EXPECT_TRUE (first.isEquivalentTo (tree));
    EXPECT_TRUE (second.hasType (IDs::Device));
    EXPECT_FALSE (third.isValid());
}

// A client's edit names the param it was made on: the identity record before each value record,
// its bytes, the pending records that follow their param across a change of the tree's structure,
// and the receiver that applies an edit only to the param it names.

namespace
{
/** `Node` > `Devices` > two devices of one model told apart by their `key`, each with
    `State` > `Vol`, `Mute`. */
juce::ValueTree makeDevicesTree()
{
    juce::ValueTree root (IDs::Node);
    juce::ValueTree devices (IDs::Devices);

    for (const auto key : {1, 2})
    {
        juce::ValueTree state (IDs::State);

        for (const auto* name : {"Vol", "Mute"})
            state.appendChild (juce::ValueTree (IDs::param).setProperty (IDs::name, name, nullptr), nullptr);

        juce::ValueTree device (IDs::Device);
        device.setProperty (IDs::name, "VEXA", nullptr).setProperty (IDs::key, key, nullptr);
        device.appendChild (state, nullptr);
        devices.appendChild (device, nullptr);
    }

    root.appendChild (devices, nullptr);
    return root;
}

juce::ValueTree paramOf (const juce::ValueTree& root, int device, int index)
{
    return root.getChild (0).getChild (device).getChild (0).getChild (index);
}

/** The identity record of `target` as a client writes it, placed at `at`'s path. */
juce::MemoryBlock identityRecord (const juce::ValueTree& root, const juce::ValueTree& target, const juce::ValueTree& at)
{
    return record (root, at, IDs::editTarget,
                   NodeIdentity::of (target, root, NodeIdentity::Naming::everyName).toString());
}

void appendText (juce::MemoryBlock& block, const char* text)
{
    block.append (text, std::strlen (text) + 1);
}

void appendBytes (juce::MemoryBlock& block, std::initializer_list<int> values)
{
    for (auto v : values)
    {
        const auto byte = (char) v;
        block.append (&byte, 1);
    }
}

/** Makes an edit and a change of the structure in one go; false (the attempt proves nothing)
    when the timer's tick fell between them and sent the edit first. */
template <typename Edit, typename Change> bool editThenChange (const SentBuffers& sent, Edit&& edit, Change&& change)
{
    edit();
    change();
    return sent.get().isEmpty();
}
} // namespace

TEST (EditTargets, GoldenIdentityRecordBeforeTheValueRecord)
{
    juce::ValueTree root (IDs::Node);
    juce::ValueTree target (IDs::param);
    target.setProperty (IDs::name, "P", nullptr);
    juce::ValueTree device (IDs::Device);
    device.setProperty (IDs::name, "D", nullptr).setProperty (IDs::key, 3, nullptr);
    device.appendChild (target, nullptr);
    root.appendChild (device, nullptr);

    SentBuffers sent;
    Synchro synchroniser (root, sent.callback(), Synchro::propertyChangesOnly, Synchro::EditTargets::named);
    target.setProperty (IDs::value, 1, nullptr);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !sent.get().isEmpty(); }));

    // Identity record: type 1, path length 2 and indices 0, 0 as compressed ints, "editTarget", the identity text as a
    // string var (compressed size of text and terminator plus marker, marker 5, text, zero).
    const char* identity = "Device;name=D;key=3#0/param;name=P#0";
    juce::MemoryBlock expected;
    appendBytes (expected, {0x01, 0x01, 0x02, 0x00, 0x00});
    appendText (expected, "editTarget");
    appendBytes (expected, {0x01, (int) std::strlen (identity) + 2, 0x05});
    appendText (expected, identity);

    // Value record at the same path: "value", int 1.
    appendBytes (expected, {0x01, 0x01, 0x02, 0x00, 0x00});
    appendText (expected, "value");
    appendBytes (expected, {0x01, 0x05, 0x01, 0x01, 0x00, 0x00, 0x00});

    EXPECT_EQ (sent.get()[0], expected);
}

// A record still pending when the structure changes is sent once, at its param's fresh path and
// with its fresh identity; one whose param left the tree is dropped with a log line.
TEST (EditTargets, PendingRecordsFollowTheirParamOrAreDroppedWhenItLeft)
{
    for (const bool paramLeaves : {false, true})
    {
        for (int attempt = 0;; ++attempt)
        {
            ASSERT_LT (attempt, 20) << "the timer's tick fell between edit and change every time";

            const corvane::test::LogCapture log;
            auto mirror = makeDevicesTree();
            auto devices = mirror.getChild (0);
            auto edited = paramOf (mirror, paramLeaves ? 0 : 1, 0);
            auto sent = std::make_unique<SentBuffers>();
            auto synchroniser = std::make_unique<Synchro> (mirror, sent->callback(), Synchro::propertyChangesOnly,
                                                           Synchro::EditTargets::named);

            // The first device is unplugged while the edit waits.
            if (!editThenChange (
                    *sent, [&] { edited.setProperty (IDs::value, -12.0, nullptr); },
                    [&] { devices.removeChild (0, nullptr); }))
                continue;

            if (paramLeaves)
            {
                // A later edit goes out alone: nothing of the dropped one.
                paramOf (mirror, 0, 1).setProperty (IDs::value, 1, nullptr);
                ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !sent->get().isEmpty(); }));
                juce::MemoryOutputStream only;
                only << identityRecord (mirror, paramOf (mirror, 0, 1), paramOf (mirror, 0, 1))
                     << record (mirror, paramOf (mirror, 0, 1), IDs::value, 1);
                EXPECT_EQ (sent->get()[0], only.getMemoryBlock());
                EXPECT_TRUE (log.contains ("dropped: its node left the tree")) << log.all();
                EXPECT_TRUE (log.contains ("key=1")) << log.all();
            }
            else
            {
                ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !sent->get().isEmpty(); }));
                corvane::test::pumpFor (2 * Synchro::periodMs);
                juce::MemoryOutputStream fresh;
                fresh << identityRecord (mirror, edited, edited) << record (mirror, edited, IDs::value, -12.0);
                ASSERT_EQ (sent->get().size(), 1);
                EXPECT_EQ (sent->get()[0], fresh.getMemoryBlock());
                EXPECT_EQ (Synchroniser::getValueTreePath (edited, mirror), (juce::Array<int>{0, 0, 0, 0}));
            }

            break;
        }
    }
}

// A record whose path no longer resolves is read whole and skipped, and the records after it still
// apply; an edit whose path now leads to a param of another identity is refused.
TEST (EditTargets, TheReceiverAppliesAnEditOnlyToTheParamItNames)
{
    const auto source = makeDevicesTree();
    auto beyond = makeDevicesTree();
    beyond.getChild (0).appendChild (juce::ValueTree (IDs::Device), nullptr);
    const auto gone = beyond.getChild (0).getChild (2);

    struct Case
    {
        const char* what;
        juce::MemoryBlock records;
        juce::var first, second;
        int refused;
        Synchro::UnappliedEdit::Reason reason;
    };

    auto join = [] (std::initializer_list<juce::MemoryBlock> blocks)
    {
        juce::MemoryOutputStream out;

        for (const auto& block : blocks)
            out << block;

        return out.getMemoryBlock();
    };

    const Case cases[] = {
        {"a path past the end in the middle",
         join ({record (source, paramOf (source, 0, 0), IDs::value, 1), record (beyond, gone, IDs::value, 2),
                record (source, paramOf (source, 1, 0), IDs::value, 3)}),
         1, 3, 1, Synchro::UnappliedEdit::Reason::unresolvable},
        {"identity that the param has",
         join ({identityRecord (source, paramOf (source, 0, 0), paramOf (source, 0, 0)),
                record (source, paramOf (source, 0, 0), IDs::value, 1),
                record (source, paramOf (source, 1, 0), IDs::value, 3)}),
         1, 3, 0, Synchro::UnappliedEdit::Reason::unresolvable},
        {"identity of the other device's param",
         join ({identityRecord (source, paramOf (source, 1, 0), paramOf (source, 0, 0)),
                record (source, paramOf (source, 0, 0), IDs::value, 1),
                record (source, paramOf (source, 1, 0), IDs::value, 3)}),
         {},
         3,
         1,
         Synchro::UnappliedEdit::Reason::targetChanged},
        {"identity at another path names nothing",
         join ({identityRecord (source, paramOf (source, 1, 0), paramOf (source, 1, 1)),
                record (source, paramOf (source, 0, 0), IDs::value, 1),
                record (source, paramOf (source, 1, 0), IDs::value, 3)}),
         1, 3, 0, Synchro::UnappliedEdit::Reason::unresolvable},
    };

    for (const auto& c : cases)
    {
        auto tree = makeDevicesTree();
        std::vector<Synchro::UnappliedEdit> unapplied;
        int skipped = -1;

        EXPECT_TRUE (Synchro::applyChange (tree, c.records.getData(), c.records.getSize(), nullptr,
                                           Synchro::ApplyScope::propertyChangesOnly, &skipped, {},
                                           [&] (const Synchro::UnappliedEdit& edit) { unapplied.push_back (edit); }))
            << c.what;
        EXPECT_EQ (paramOf (tree, 0, 0)[IDs::value], c.first) << c.what;
        EXPECT_EQ (paramOf (tree, 1, 0)[IDs::value], c.second) << c.what;
        EXPECT_EQ (skipped, c.refused) << c.what;
        ASSERT_EQ ((int) unapplied.size(), c.refused) << c.what;

        if (c.refused > 0)
        {
            EXPECT_EQ (unapplied[0].reason, c.reason) << c.what;
        }

        if (c.reason == Synchro::UnappliedEdit::Reason::targetChanged)
        {
            EXPECT_EQ (unapplied[0].identity,
                       NodeIdentity::of (paramOf (source, 1, 0), source, NodeIdentity::Naming::everyName).toString());
        }
    }
}

// A group holds the removal, the addition at the same place and a value set on the newcomer, and
// sends them as one buffer after what was pending before it.
TEST (EditTargets, AChangeGroupSendsAReplacementAsOneBuffer)
{
    auto tree = makeDevicesTree();
    auto state = tree.getChild (0).getChild (0).getChild (0);
    SentBuffers sent;
    Synchro synchroniser (tree, sent.callback(), Synchro::allChanges);

    paramOf (tree, 1, 1).setProperty (IDs::value, 7, nullptr);

    {
        const Synchro::ChangeGroup outer;
        const Synchro::ChangeGroup inner;
        state.removeChild (0, nullptr);
        juce::ValueTree fresh (IDs::param);
        fresh.setProperty (IDs::name, "Vol", nullptr);
        state.addChild (fresh, 0, nullptr);
        fresh.setProperty (IDs::value, 3, nullptr);
        EXPECT_EQ (sent.get().size(), 1) << "only what was pending before the group";
    }

    ASSERT_EQ (sent.get().size(), 2);

    auto copy = makeDevicesTree();
    paramOf (copy, 1, 1).setProperty (IDs::value, 7, nullptr);
    auto other = copy.createCopy();
    EXPECT_TRUE (Synchro::applyChange (copy, sent.get()[1].getData(), sent.get()[1].getSize(), nullptr));
    EXPECT_TRUE (copy.isEquivalentTo (tree));
    EXPECT_FALSE (other.isEquivalentTo (tree));
}

// Whichever scope a buffer is applied in, an admission that refuses a value leaves it unapplied,
// an identity record never becomes a property, and an identity far longer than any node's makes
// the buffer malformed: nothing from it onwards is applied.
TEST (EditTargets, AdmissionAndIdentityRecordsHoldInEitherScope)
{
    const auto source = makeDevicesTree();
    const auto refusesNine = [] (const juce::ValueTree&, const juce::Identifier&, const juce::var& value)
    { return (int) value != 9; };

    juce::MemoryOutputStream admitted;
    admitted << identityRecord (source, paramOf (source, 0, 0), paramOf (source, 0, 0))
             << record (source, paramOf (source, 0, 0), IDs::value, 1)
             << record (source, paramOf (source, 1, 0), IDs::value, 9)
             << record (source, paramOf (source, 1, 1), IDs::value, 2);

    juce::MemoryOutputStream oversized;
    oversized << record (source, paramOf (source, 0, 0), IDs::value, 1)
              << record (source, paramOf (source, 1, 0), IDs::editTarget, juce::String::repeatedString ("x", 64 * 1024))
              << record (source, paramOf (source, 1, 0), IDs::value, 3);

    for (const auto scope : {Synchro::ApplyScope::allRecords, Synchro::ApplyScope::propertyChangesOnly})
    {
        SCOPED_TRACE (scope == Synchro::ApplyScope::allRecords ? "every record" : "a client's edits");

        auto tree = makeDevicesTree();
        int skipped = -1;
        const auto block = admitted.getMemoryBlock();
        EXPECT_TRUE (
            Synchro::applyChange (tree, block.getData(), block.getSize(), nullptr, scope, &skipped, refusesNine));
        EXPECT_EQ (paramOf (tree, 0, 0)[IDs::value], juce::var (1));
        EXPECT_FALSE (paramOf (tree, 1, 0).hasProperty (IDs::value));
        EXPECT_EQ (paramOf (tree, 1, 1)[IDs::value], juce::var (2));
        EXPECT_EQ (skipped, 1);
        EXPECT_FALSE (paramOf (tree, 0, 0).hasProperty (IDs::editTarget));

        auto other = makeDevicesTree();
        const auto big = oversized.getMemoryBlock();
        EXPECT_FALSE (Synchro::applyChange (other, big.getData(), big.getSize(), nullptr, scope));
        EXPECT_EQ (paramOf (other, 0, 0)[IDs::value], juce::var (1));
        EXPECT_FALSE (paramOf (other, 1, 0).hasProperty (IDs::editTarget));
        EXPECT_FALSE (paramOf (other, 1, 0).hasProperty (IDs::value));
    }
}
