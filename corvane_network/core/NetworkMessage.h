#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace corvane::network
{
/** One serialised message in flight: an owned buffer whose first `size` bytes are valid, and
    where it came from or goes to. Copies are deep. */
struct NetworkMessage
{
    NetworkMessage() = default;

    /** Creates a message with a zero-filled buffer of the given capacity and size 0. */
    explicit NetworkMessage (size_t capacity);

    /** Creates a message holding a copy of the given bytes (capacity and size both numBytes). */
    NetworkMessage (const void* bytes, size_t numBytes);

    /** The valid bytes as a block (for tests and logging). */
    juce::MemoryBlock toMemoryBlock() const;

    /** A copy holding only the valid bytes (capacity == size) with the same peer information,
        for keeping a received message whose buffer may be far larger than its payload. */
    NetworkMessage copyOfValidBytes() const;

    std::vector<std::uint8_t> data; ///< the buffer; its length is the capacity
    std::uint32_t size = 0;         ///< number of valid bytes at the start of data
    juce::String peerAddress;       ///< IPv4 text: destination when sending, sender when received
    int connectionId = -1;          ///< TCP connection the bytes came over; meaningless for datagrams
    int transport = 0;              ///< 1 when received over TCP, else 0
};
} // namespace corvane::network
