#pragma once

#include "core/NetworkMessage.h"

#include <cstddef>
#include <cstdint>

namespace corvane::network
{
/** The cursor that every codec reads and writes: it points into a buffer it does not own.

    Invariant: bufferBegin <= readPosition <= writePosition <= bufferEnd. Writers advance
    writePosition up to bufferEnd; readers advance readPosition up to writePosition. */
struct NetworkStream
{
    /** A stream for encoding into the whole buffer of the message (size is not touched). */
    static NetworkStream forWriting (NetworkMessage& message);

    /** A stream for decoding the valid bytes of a received message, carrying its peer
        information. Decoding never writes through the stream. */
    static NetworkStream forReading (const NetworkMessage& message);

    /** Copies count raw bytes at writePosition and advances it; throws CorvaneNetworkException
        "stream too small for writing data" when they do not fit. A count of 0 does nothing. */
    void write (const void* bytes, size_t count);

    /** Copies count raw bytes from readPosition and advances it; throws CorvaneNetworkException
        "stream has not enough data to read" when fewer remain. */
    void read (void* destination, size_t count);

    /** Bytes left to read before writePosition. */
    size_t getRemainingToRead() const noexcept { return (size_t) (writePosition - readPosition); }

    /** Bytes left to write before bufferEnd. */
    size_t getRemainingToWrite() const noexcept { return (size_t) (bufferEnd - writePosition); }

    /** Number of bytes written since bufferBegin. */
    size_t getWrittenSize() const noexcept { return (size_t) (writePosition - bufferBegin); }

    /** Throws "stream has not enough data to read" unless count bytes remain to read. */
    void requireReadable (size_t count) const;

    /** Throws "stream too small for writing data" unless count bytes fit before bufferEnd. */
    void requireWritable (size_t count) const;

    juce::String peerAddress;
    int connectionId = -1;
    int transport = 0;
    std::uint8_t* readPosition = nullptr;
    std::uint8_t* writePosition = nullptr;
    std::uint8_t* bufferBegin = nullptr;
    std::uint8_t* bufferEnd = nullptr;
};
} // namespace corvane::network
