#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace shared
{
/** Reads a profile file (or another small file such as a key file) that a user or a peer named,
    through `BoundedFileReader`: opened once without blocking, checked to be a regular file of a
    bounded size (profiles: 16 MiB) and read through that descriptor. Every refusal is logged. */
class ProfileFileReader
{
public:
    static constexpr juce::int64 maximumSize = 16 * 1024 * 1024;

    /** What a file holds, as the log lines name it ("profile": "Profile file too large: "), and the
        largest size accepted. */
    struct Kind
    {
        juce::String noun;
        juce::int64 maximumSize;
    };

    /** A profile file: at most maximumSize. */
    static Kind profile() { return {"profile", maximumSize}; }

    /** The file's bytes; nothing (after a log line) when it cannot be opened, is not a regular
        file, is larger than the kind's maximum ("Profile file too large: " and the size), cannot be
        read or does not fit in memory. */
    static std::optional<juce::MemoryBlock> read (const juce::File& file, const Kind& kind = profile());
};
} // namespace shared
