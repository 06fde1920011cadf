#pragma once

#include "core/NetworkMessage.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvane::network
{
/** The framing of one message on a peer TCP link:

    | bytes | order         | content                          |
    |-------|---------------|----------------------------------|
    | 0-3   | little-endian | block magic 27454                |
    | 4-7   | little-endian | block length L = n + 8           |
    | 8-11  | big-endian    | payload length n                 |
    | 12-15 | big-endian    | 27454                            |
    | 16-   |               | the payload (one message)        |

    The inner header (bytes 8-15) is not checked on receipt: the payload is the block minus its
    first 8 bytes. */
struct PeerFrame
{
    static constexpr std::uint32_t magic = 27454;
    static constexpr size_t blockHeaderSize = 8;
    static constexpr size_t innerHeaderSize = 8;

    /** What a received block header says. */
    enum class HeaderCheck
    {
        block,  ///< a block of blockLength bytes follows
        ignore, ///< a block length of 0 or below: nothing follows, read the next header
        invalid ///< bad magic or a length over the cap: the link's framing is broken
    };

    /** Checks the 8 bytes of a block header against the magic and the cap on the block length. */
    static HeaderCheck checkBlockHeader (const std::uint8_t* header, std::int64_t maxBlockSize,
                                         std::int32_t& blockLength) noexcept;

    /** The whole frame of the first size bytes of the message (block header, inner header,
        payload). */
    static juce::MemoryBlock encode (const NetworkMessage& message);
};
} // namespace corvane::network
