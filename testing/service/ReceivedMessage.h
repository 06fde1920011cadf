#pragma once

#include "ChangeRecord.h"

#include <vector>

namespace corvane::test
{
/** One message a test client received from the service, stamped on arrival at the client's
    message thread with the monotonic clock (monotonicMicroseconds). */
struct ReceivedMessage
{
    int type = 0;                       ///< 104 whole tree, 105 changes, 107 meters
    juce::int64 stampUs = 0;            ///< arrival, CLOCK_MONOTONIC microseconds
    size_t size = 0;                    ///< bytes of the tree or change block (104, 105)
    juce::ValueTree tree;               ///< 104: the tree as received
    std::vector<ChangeRecord> records;  ///< 105: its records in order
    bool complete = true;               ///< 105: every byte decoded
    juce::int64 nodeUid = 0;            ///< 107: the service's node uid
    int deviceKey = 0;                  ///< 107: the device's key
    std::vector<juce::var> meterGroups; ///< 107: one entry per meter group

    /** The records of a 105 that set `property` of `target`, their paths resolved against `root`
        (the mirror whose paths they name). */
    std::vector<ChangeRecord> propertyRecords (const juce::ValueTree& root, const juce::Identifier& property,
                                               const juce::ValueTree& target) const;
};
} // namespace corvane::test
