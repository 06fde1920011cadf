#pragma once

#include "HostDevices.h"

namespace corvane::test
{
/** A simulated device's journal as JSON objects, one per request, with the fields both kinds of
    device share ("t", "requestType", "request", "value", "index", "length", "get", "data") and
    their own (UAC: "unit", "cs", "ch", "status", "done"; compact: "result", and "type",
    "instance", "parameter" for parameter requests). "t" is the CLOCK_MONOTONIC time in
    microseconds when the request reached the device. */
class HostJournal
{
public:
    /** The entries whose fields equal every `filter` pair, oldest first. Throws
        HostCommandError for a key the device's entries never have or a malformed number. */
    static juce::Array<juce::var> entries (const HostDevices::Plugged& device, const juce::StringPairArray& filter);

    /** Forgets the device's journal. */
    static void clear (const HostDevices::Plugged& device);
};
} // namespace corvane::test
