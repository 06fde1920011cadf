/*
 * Builds messages as owned byte vectors and copies out their valid prefix, clamping size to the
 * buffer length so that a size above the capacity never reads past it.
 */
#include "core/NetworkMessage.h"

#include <cstring>

namespace corvane::network
{
NetworkMessage::NetworkMessage (size_t capacity)
    : data (capacity, 0)
{
}

NetworkMessage::NetworkMessage (const void* bytes, size_t numBytes)
    : data (numBytes, 0)
    , size ((std::uint32_t) numBytes)
{
    // Skipping memcpy for zero bytes avoids passing it a possibly null pointer.
    if (numBytes > 0)
        std::memcpy (data.data(), bytes, numBytes);
}

juce::MemoryBlock NetworkMessage::toMemoryBlock() const
{
    return {data.data(), juce::jmin ((size_t) size, data.size())};
}

NetworkMessage NetworkMessage::copyOfValidBytes() const
{
    NetworkMessage copy (data.data(), juce::jmin ((size_t) size, data.size()));
    copy.peerAddress = peerAddress;
    copy.connectionId = connectionId;
    copy.transport = transport;
    return copy;
}
} // namespace corvane::network
