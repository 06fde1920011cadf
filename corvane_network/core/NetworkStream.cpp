/*
 * Builds cursors over a message's buffer and moves raw bytes through them with bounds checks.
 * forWriting spans the whole capacity for encoders, and forReading spans only the valid bytes for
 * decoders. Both copy the peer information, so handlers know where a message came from. Each read
 * or write checks room first and throws instead of passing writePosition or bufferEnd, so a failed
 * call leaves the cursor where it was.
 */
#include "core/NetworkStream.h"

#include "core/CorvaneNetworkException.h"

#include <cstring>

namespace corvane::network
{
NetworkStream NetworkStream::forWriting (NetworkMessage& message)
{
    NetworkStream stream;
    stream.peerAddress = message.peerAddress;
    stream.connectionId = message.connectionId;
    stream.transport = message.transport;
    stream.bufferBegin = message.data.data();
    stream.readPosition = stream.bufferBegin;
    stream.writePosition = stream.bufferBegin;
    // The stream points into the message's vector, so it is valid only while that vector is
    // neither resized nor destroyed.
    stream.bufferEnd = stream.bufferBegin + message.data.size();
    return stream;
}

NetworkStream NetworkStream::forReading (const NetworkMessage& message)
{
    // Readers only ever read through these pointers, so dropping const here is safe.
    auto* begin = const_cast<std::uint8_t*> (message.data.data());

    NetworkStream stream;
    stream.peerAddress = message.peerAddress;
    stream.connectionId = message.connectionId;
    stream.transport = message.transport;
    stream.bufferBegin = begin;
    stream.readPosition = begin;
    // The clamp means that a size of 500 on a 100-byte buffer gives 100 readable bytes.
    stream.writePosition = begin + juce::jmin ((size_t) message.size, message.data.size());
    stream.bufferEnd = begin + message.data.size();
    return stream;
}

void NetworkStream::requireReadable (size_t count) const
{
    if (count > getRemainingToRead())
        throw CorvaneNetworkException (CorvaneNetworkException::notEnoughData);
}

void NetworkStream::requireWritable (size_t count) const
{
    if (count > getRemainingToWrite())
        throw CorvaneNetworkException (CorvaneNetworkException::streamTooSmall);
}

void NetworkStream::write (const void* bytes, size_t count)
{
    if (count == 0)
        return;

    requireWritable (count);
    std::memcpy (writePosition, bytes, count);
    writePosition += count;
}

void NetworkStream::read (void* destination, size_t count)
{
    if (count == 0)
        return;

    requireReadable (count);
    std::memcpy (destination, readPosition, count);
    readPosition += count;
}
} // namespace corvane::network
