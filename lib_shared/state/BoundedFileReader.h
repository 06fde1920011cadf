#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace shared
{
/** Reads a file that a user, a peer or another program named, safely: the file is opened once
    without blocking (a FIFO or device never stalls the reader), checked through that descriptor to
    be a regular file of at most a given size, and read through the same descriptor, so what was
    checked is what is read. Every refusal is logged; nothing is thrown. */
class BoundedFileReader
{
public:
    /** The file's bytes; nothing (after a log line naming the file as `kind`, such as "profile
        file") when it cannot be opened, is not a regular file, is larger than `maximumSize`
        ("<Kind> too large: " and the size), cannot be read, grew while it was read or does not
        fit in memory. */
    static std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maximumSize,
                                                  const juce::String& kind);
};
} // namespace shared
