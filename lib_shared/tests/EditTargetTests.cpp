// A client's edit names the param it was made on: the identity record before each value record,
// its bytes, the pending records that follow their param across a change of the tree's structure,
// and the receiver that applies an edit only to the param it names.

#include "model/IDs.h"
#include "model/NodeIdentity.h"
#include "sync/Synchroniser.h"
#include "sync/ThrottledValueTreeSynchroniser.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

using namespace shared;
using Synchro = ThrottledValueTreeSynchroniser;

namespace
{
/** Collects the buffers a synchroniser sends, from whichever thread sends them. */
struct Sent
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

    juce::CriticalSection mutex;
    juce::Array<juce::MemoryBlock> buffers;
};

/** `Node` > `Devices` > two devices of one model told apart by their `key`, each with
    `State` > `Vol`, `Mute`. */
juce::ValueTree makeTree()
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

juce::ValueTree param (const juce::ValueTree& root, int device, int index)
{
    return root.getChild (0).getChild (device).getChild (0).getChild (index);
}

juce::MemoryBlock valueRecord (const juce::ValueTree& root, const juce::ValueTree& target, const juce::var& value,
                               const juce::Identifier& property = IDs::value)
{
    juce::MemoryOutputStream out;
    Synchroniser::writeHeader (root, out, Synchroniser::propertyChanged, target);
    out.writeString (property.toString());
    value.writeToStream (out);
    return out.getMemoryBlock();
}

/** The identity record of `target` as a client writes it, placed at `at`'s path. */
juce::MemoryBlock identityRecord (const juce::ValueTree& root, const juce::ValueTree& target, const juce::ValueTree& at)
{
    return valueRecord (root, at, NodeIdentity::of (target, root, NodeIdentity::Naming::everyName).toString(),
                        IDs::editTarget);
}

void appendText (juce::MemoryBlock& block, const char* text)
{
    block.append (text, strlen (text) + 1);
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
template <typename Edit, typename Change> bool editThenChange (const Sent& sent, Edit&& edit, Change&& change)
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

    Sent sent;
    Synchro synchroniser (root, sent.callback(), Synchro::propertyChangesOnly, Synchro::EditTargets::named);
    target.setProperty (IDs::value, 1, nullptr);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !sent.get().isEmpty(); }));

    // Identity record: type 1, path length 2 and indices 0, 0 as compressed ints, "editTarget", the identity text as a
    // string var (compressed size of text and terminator plus marker, marker 5, text, zero).
    const char* identity = "Device;name=D;key=3#0/param;name=P#0";
    juce::MemoryBlock expected;
    appendBytes (expected, {0x01, 0x01, 0x02, 0x00, 0x00});
    appendText (expected, "editTarget");
    appendBytes (expected, {0x01, (int) strlen (identity) + 2, 0x05});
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
            auto mirror = makeTree();
            auto devices = mirror.getChild (0);
            auto edited = param (mirror, paramLeaves ? 0 : 1, 0);
            auto sent = std::make_unique<Sent>();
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
                param (mirror, 0, 1).setProperty (IDs::value, 1, nullptr);
                ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !sent->get().isEmpty(); }));
                juce::MemoryOutputStream only;
                only << identityRecord (mirror, param (mirror, 0, 1), param (mirror, 0, 1))
                     << valueRecord (mirror, param (mirror, 0, 1), 1);
                EXPECT_EQ (sent->get()[0], only.getMemoryBlock());
                EXPECT_TRUE (log.contains ("dropped: its node left the tree")) << log.all();
                EXPECT_TRUE (log.contains ("key=1")) << log.all();
            }
            else
            {
                ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !sent->get().isEmpty(); }));
                corvane::test::pumpFor (2 * Synchro::periodMs);
                juce::MemoryOutputStream fresh;
                fresh << identityRecord (mirror, edited, edited) << valueRecord (mirror, edited, -12.0);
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
    const auto source = makeTree();
    auto beyond = makeTree();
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
         join ({valueRecord (source, param (source, 0, 0), 1), valueRecord (beyond, gone, 2),
                valueRecord (source, param (source, 1, 0), 3)}),
         1, 3, 1, Synchro::UnappliedEdit::Reason::unresolvable},
        {"identity that the param has",
         join ({identityRecord (source, param (source, 0, 0), param (source, 0, 0)),
                valueRecord (source, param (source, 0, 0), 1), valueRecord (source, param (source, 1, 0), 3)}),
         1, 3, 0, Synchro::UnappliedEdit::Reason::unresolvable},
        {"identity of the other device's param",
         join ({identityRecord (source, param (source, 1, 0), param (source, 0, 0)),
                valueRecord (source, param (source, 0, 0), 1), valueRecord (source, param (source, 1, 0), 3)}),
         {},
         3,
         1,
         Synchro::UnappliedEdit::Reason::targetChanged},
        {"identity at another path names nothing",
         join ({identityRecord (source, param (source, 1, 0), param (source, 1, 1)),
                valueRecord (source, param (source, 0, 0), 1), valueRecord (source, param (source, 1, 0), 3)}),
         1, 3, 0, Synchro::UnappliedEdit::Reason::unresolvable},
    };

    for (const auto& c : cases)
    {
        auto tree = makeTree();
        std::vector<Synchro::UnappliedEdit> unapplied;
        int skipped = -1;

        EXPECT_TRUE (Synchro::applyChange (tree, c.records.getData(), c.records.getSize(), nullptr,
                                           Synchro::ApplyScope::propertyChangesOnly, &skipped, {},
                                           [&] (const Synchro::UnappliedEdit& edit) { unapplied.push_back (edit); }))
            << c.what;
        EXPECT_EQ (param (tree, 0, 0)[IDs::value], c.first) << c.what;
        EXPECT_EQ (param (tree, 1, 0)[IDs::value], c.second) << c.what;
        EXPECT_EQ (skipped, c.refused) << c.what;
        ASSERT_EQ ((int) unapplied.size(), c.refused) << c.what;

        if (c.refused > 0)
        {
            EXPECT_EQ (unapplied[0].reason, c.reason) << c.what;
        }

        if (c.reason == Synchro::UnappliedEdit::Reason::targetChanged)
        {
            EXPECT_EQ (unapplied[0].identity,
                       NodeIdentity::of (param (source, 1, 0), source, NodeIdentity::Naming::everyName).toString());
        }
    }
}

// A group holds the removal, the addition at the same place and a value set on the newcomer, and
// sends them as one buffer after what was pending before it.
TEST (EditTargets, AChangeGroupSendsAReplacementAsOneBuffer)
{
    auto tree = makeTree();
    auto state = tree.getChild (0).getChild (0).getChild (0);
    Sent sent;
    Synchro synchroniser (tree, sent.callback(), Synchro::allChanges);

    param (tree, 1, 1).setProperty (IDs::value, 7, nullptr);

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

    auto copy = makeTree();
    param (copy, 1, 1).setProperty (IDs::value, 7, nullptr);
    auto other = copy.createCopy();
    EXPECT_TRUE (Synchro::applyChange (copy, sent.get()[1].getData(), sent.get()[1].getSize(), nullptr));
    EXPECT_TRUE (copy.isEquivalentTo (tree));
    EXPECT_FALSE (other.isEquivalentTo (tree));
}
