#pragma once

#include "core/BinaryFormReader.h"
#include "sync/ThrottledValueTreeSynchroniser.h"

namespace shared
{
/** Applies one received buffer of change records to a tree, record by record: the work behind
    ThrottledValueTreeSynchroniser::applyChange, which documents what is applied and what is
    skipped. With the clients'-edit scope it also checks each edit against the identity record
    that names its target. Any thread that may change the tree. */
class ChangeRecordApplier
{
public:
    using Synchro = ThrottledValueTreeSynchroniser;

    ChangeRecordApplier (juce::ValueTree& root, juce::ValueTree::Listener* excluded, Synchro::ApplyScope scope,
                         const Synchro::PropertyAdmission& admit, const Synchro::UnappliedEditHandler& unapplied);

    /** Applies the records in order; false at the first record that cannot be read whole (and,
        with every record type in scope, whose path does not resolve). */
    bool apply (const void* data, size_t size, int* numSkipped);

private:
    /** Where a record's path lies in the buffer, so that two records' paths compare by bytes. */
    struct PathBytes
    {
        const juce::uint8* start = nullptr;
        size_t length = 0;

        bool operator== (const PathBytes& other) const;
    };

    /** The target an identity record named, for the record after it. */
    struct Claim
    {
        PathBytes path;
        juce::String identity;
        bool present = false;
    };

    enum class Outcome
    {
        applied,
        skipped,
        identity,
        malformed
    };

    /** Reads a property record after its header and applies it as the scope and `admit` allow;
        with the clients'-edit scope, only a param's value, and only to the node the identity
        record before it named. */
    Outcome applyPropertyChange (corvane::network::BinaryFormReader& reader, const juce::ValueTree& target,
                                 bool resolved, const PathBytes& path, const Claim& claim);

    juce::ValueTree& root;
    juce::ValueTree::Listener* const excluded;
    const Synchro::ApplyScope scope;
    const Synchro::PropertyAdmission& admit;
    const Synchro::UnappliedEditHandler& unapplied;
    Claim claim;

    JUCE_DECLARE_NON_COPYABLE (ChangeRecordApplier)
};
} // namespace shared
