#include "sync/ChangeRecordApplier.h"

#include "model/IDs.h"
#include "model/NodeIdentity.h"

#include <cstring>
#include <utility>

namespace shared
{
using corvane::network::BinaryFormReader;
namespace
{
constexpr int maximumPathLength = 65535;

enum class PathResult
{
    resolved,
    unresolved,
    malformed
};

/** Reads `remaining` path indices without walking them, for a path that has left the tree. */
bool skipIndices (BinaryFormReader& reader, int remaining)
{
    int index = 0;

    while (--remaining >= 0)
        if (!reader.readCompressedInt (index))
            return false;

    return true;
}

/** Reads the next `remaining` indices of a path and walks them down from `tree`. Each level holds
    one tree handle of its own (reassigning one handle per level costs twice the reference
    counting), and the recursion is no deeper than the tree, since a level is entered only through
    a child that exists; once an index leaves the tree the rest of the path is only read. */
PathResult descend (BinaryFormReader& reader, const juce::ValueTree& tree, int remaining, juce::ValueTree& target)
{
    if (remaining == 0)
    {
        target = tree;
        return target.isValid() ? PathResult::resolved : PathResult::unresolved;
    }

    int index = 0;

    if (!reader.readCompressedInt (index))
        return PathResult::malformed;

    if (!juce::isPositiveAndBelow (index, tree.getNumChildren()))
        return skipIndices (reader, remaining - 1) ? PathResult::unresolved : PathResult::malformed;

    return descend (reader, tree.getChild (index), remaining - 1, target);
}

/** Reads a record's path and walks it down from `root`. */
PathResult readPath (BinaryFormReader& reader, const juce::ValueTree& root, juce::ValueTree& target)
{
    int length = 0;

    if (!reader.readCompressedInt (length) || !juce::isPositiveAndNotGreaterThan (length, maximumPathLength))
        return PathResult::malformed;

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

bool isNamed (const juce::Identifier& name, const char* text, size_t length)
{
    const auto* held = name.getCharPointer().getAddress();
    return std::strncmp (held, text, length) == 0 && held[length] == 0;
}

/** Reads one record other than a property change after its header and applies it unless the
    scope skips it; `skipped` is set when the record was read whole and left unapplied. */
bool readAndApplyRecord (BinaryFormReader& reader, juce::uint8 type, juce::ValueTree& target, bool all, bool& skipped)
{
    skipped = !all;

    switch (type)
    {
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

bool ChangeRecordApplier::PathBytes::operator== (const PathBytes& other) const
{
    return length == other.length && std::memcmp (start, other.start, length) == 0;
}

ChangeRecordApplier::ChangeRecordApplier (juce::ValueTree& rootToChange, juce::ValueTree::Listener* excludedListener,
                                          Synchro::ApplyScope scopeToApply, const Synchro::PropertyAdmission& admission,
                                          const Synchro::UnappliedEditHandler& unappliedHandler)
    : root (rootToChange)
    , excluded (excludedListener)
    , scope (scopeToApply)
    , admit (admission)
    , unapplied (unappliedHandler)
{
}

bool ChangeRecordApplier::apply (const void* data, size_t size, int* numSkipped)
{
    BinaryFormReader reader (data, size);
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto all = scope == Synchro::ApplyScope::allRecords;

    if (numSkipped != nullptr)
        *numSkipped = 0;

    while (!reader.isExhausted())
    {
        juce::uint8 type = 0;
        juce::ValueTree target;
        PathBytes path;
        auto resolved = true;

        if (!reader.readByte (type))
            return false;

        // A full-tree record carries no path: the whole tree follows its type byte.
        if (type != Synchroniser::fullSync)
        {
            const auto start = size - reader.getNumBytesRemaining();
            const auto result = readPath (reader, root, target);

            if (result == PathResult::malformed || (all && result == PathResult::unresolved))
                return false;

            path = {bytes + start, size - reader.getNumBytesRemaining() - start};
            resolved = result == PathResult::resolved;
        }

        // An identity record names the target of the very next record only.
        const auto named = std::exchange (claim, {});
        auto skipped = false;

        if (type == Synchroniser::propertyChanged)
        {
            const auto outcome = applyPropertyChange (reader, target, resolved, path, named);

            if (outcome == Outcome::malformed)
                return false;

            skipped = outcome == Outcome::skipped;
        }
        else if (!readAndApplyRecord (reader, type, target, all, skipped))
        {
            return false;
        }

        if (skipped && numSkipped != nullptr)
            ++*numSkipped;
    }

    return true;
}

ChangeRecordApplier::Outcome ChangeRecordApplier::applyPropertyChange (BinaryFormReader& reader,
                                                                       const juce::ValueTree& target, bool resolved,
                                                                       const PathBytes& path, const Claim& named)
{
    const char* text = nullptr;
    size_t length = 0;
    juce::var value;

    if (!reader.readStringInPlace (text, length) || length == 0 || !reader.readVar (value))
        return Outcome::malformed;

    // An identity record is never a property of the tree. Its text is the peer's choice: one far
    // longer than any node's identity names nothing and would only cost look-ups and log space.
    if (isNamed (IDs::editTarget, text, length))
    {
        if (value.isString() && value.toString().getNumBytesAsUTF8() > (size_t) Synchro::maxIdentityBytes)
            return Outcome::malformed;

        if (scope == Synchro::ApplyScope::propertyChangesOnly)
            claim = {path, value.toString(), value.isString()};

        return Outcome::identity;
    }

    if (scope == Synchro::ApplyScope::allRecords)
    {
        const auto name = propertyName (target, text, length);

        if (admit != nullptr && !admit (target, name, value))
            return Outcome::skipped;

        auto changed = target;
        changed.setPropertyExcludingListener (excluded, name, value, nullptr);
        return Outcome::applied;
    }

    const auto identity = named.present && named.path == path ? named.identity : juce::String();
    auto report = [this, &identity] (Synchro::UnappliedEdit::Reason reason)
    {
        if (unapplied != nullptr)
            unapplied ({reason, identity});

        return Outcome::skipped;
    };

    if (!resolved)
        return report (Synchro::UnappliedEdit::Reason::unresolvable);

    const auto name = propertyName (target, text, length);

    // A client may set only the value of a parameter: anything else (a device's key, the
    // published value models, command lists) is the service's own.
    if (!(name == IDs::value && target.hasType (IDs::param)))
        return Outcome::skipped;

    if (identity.isNotEmpty() &&
        NodeIdentity::of (target, root, NodeIdentity::Naming::everyName).toString() != identity)
        return report (Synchro::UnappliedEdit::Reason::targetChanged);

    if (admit != nullptr && !admit (target, name, value))
        return Outcome::skipped;

    auto changed = target;
    changed.setPropertyExcludingListener (excluded, name, value, nullptr);
    return Outcome::applied;
}
} // namespace shared
