/*
 * Peer frames are encoded and their block headers checked here. The outer 8-byte header holds a
 * little-endian magic and block length, followed by an inner 8-byte header holding the big-endian
 * payload size and magic, and then the payload.
 */
#include "transport/PeerFrame.h"

#include <cstring>

namespace corvane::network
{
namespace
{
void writeLittleEndian (std::uint8_t* dest, std::uint32_t value) noexcept
{
    for (int i = 0; i < 4; ++i)
        dest[i] = (std::uint8_t) (value >> (8 * i));
}

void writeBigEndian (std::uint8_t* dest, std::uint32_t value) noexcept
{
    for (int i = 0; i < 4; ++i)
        dest[i] = (std::uint8_t) (value >> (8 * (3 - i)));
}
} // namespace

PeerFrame::HeaderCheck PeerFrame::checkBlockHeader (const std::uint8_t* header, std::int64_t maxBlockSize,
                                                    std::int32_t& blockLength) noexcept
{
    if (juce::ByteOrder::littleEndianInt (header) != magic)
        return HeaderCheck::invalid;

    blockLength = (std::int32_t) juce::ByteOrder::littleEndianInt (header + 4);

    // A zero or negative length gives ignore rather than invalid, so the caller skips that header
    // without ending the link.
    if (blockLength <= 0)
        return HeaderCheck::ignore;

    if ((std::int64_t) blockLength > maxBlockSize)
        return HeaderCheck::invalid;

    return HeaderCheck::block;
}

juce::MemoryBlock PeerFrame::encode (const NetworkMessage& message)
{
    // The payload never exceeds the bytes actually held in data, even if size claims more.
    const auto payloadSize = juce::jmin ((size_t) message.size, message.data.size());
    juce::MemoryBlock frame (blockHeaderSize + innerHeaderSize + payloadSize);
    auto* bytes = static_cast<std::uint8_t*> (frame.getData());

    writeLittleEndian (bytes, magic);
    // The block length covers the inner header plus the payload, so a 10-byte payload gives 18.
    writeLittleEndian (bytes + 4, (std::uint32_t) (payloadSize + innerHeaderSize));
    writeBigEndian (bytes + 8, (std::uint32_t) payloadSize);
    writeBigEndian (bytes + 12, magic);

    if (payloadSize > 0)
        std::memcpy (bytes + 16, message.data.data(), payloadSize);

    return frame;
}
} // namespace corvane::network
