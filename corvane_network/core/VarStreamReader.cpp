/*
 * Decodes juce::var values from a byte span without reading past its end. Each value is a
 * compressed length, a one-byte type marker and a payload, and arrays recurse into readVar. Every
 * read goes through require, which throws CorvaneNetworkException when the data is short, so
 * position never passes end. Arrays nested deeper than maxNestingDepth also throw.
 */
#include "core/VarStreamReader.h"

#include "core/CorvaneNetworkException.h"

#include <cstring>

namespace corvane::network
{
namespace
{
// The type markers of juce::var's binary stream form.
enum VarMarker : std::uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};
} // namespace

VarStreamReader::VarStreamReader (const std::uint8_t* data, size_t numBytes) noexcept
    : position (data)
    , end (data + numBytes)
{
}

juce::var VarStreamReader::readVar()
{
    // Empty input gives a void var; readVar (0) would throw here, because its first readByte finds
    // no byte.
    if (position == end)
        return {};

    return readVar (0);
}

juce::var VarStreamReader::readVar (int depth)
{
    const auto numBytes = readCompressedInt();

    // A zero or negative length has no marker byte, so nothing more is consumed and the result is
    // void.
    if (numBytes <= 0)
        return {};

    const auto marker = readByte();
    // The length counts the marker, so the payload is one byte shorter: length 6 with marker 5
    // means a 5-byte UTF-8 string.
    const auto payloadBytes = (size_t) numBytes - 1;

    switch (marker)
    {
        // The fixed-size kinds read their own width and ignore the declared length.
        case markerInt:
            // Four little-endian bytes are reinterpreted as signed, so FF FF FF FF gives -1.
            return juce::var ((int) (std::uint32_t) readLittleEndian (4));
        case markerInt64:
            return juce::var ((juce::int64) readLittleEndian (8));
        case markerBoolTrue:
            return juce::var (true);
        case markerBoolFalse:
            return juce::var (false);
        case markerDouble:
        {
            const auto bits = readLittleEndian (8);
            double value;
            std::memcpy (&value, &bits, sizeof (value));
            return juce::var (value);
        }
        case markerString:
        {
            require (payloadBytes);
            auto text = juce::String::fromUTF8 ((const char*) position, (int) payloadBytes);
            skip (payloadBytes);
            return juce::var (text);
        }
        case markerBinary:
        {
            require (payloadBytes);
            juce::MemoryBlock block (position, payloadBytes);
            skip (payloadBytes);
            return juce::var (std::move (block));
        }
        case markerArray:
        {
            // depth counts the enclosing arrays. The 65th nested array throws before its count is
            // read, which bounds the recursion.
            if (depth >= maxNestingDepth)
                throw CorvaneNetworkException (CorvaneNetworkException::notEnoughData);

            const auto count = readCompressedInt();

            // Every element takes at least one byte, so a count beyond the remaining bytes is a
            // lie; refuse it before growing the array.
            if (count > 0)
                require ((size_t) count);

            juce::Array<juce::var> elements;
            // jmax keeps a count with the sign bit set from reaching the allocation; such a count
            // also skips the loop and gives an empty array.
            elements.ensureStorageAllocated (juce::jmax (0, count));

            for (int i = 0; i < count; ++i)
                elements.add (readVar (depth + 1));

            return juce::var (elements);
        }
        default:
            // Unknown kinds are skipped as JUCE does, but only as far as the data goes.
            skip (juce::jmin (payloadBytes, (size_t) (end - position)));
            return {};
    }
}

int VarStreamReader::readCompressedInt()
{
    const auto sizeByte = readByte();
    // The low seven bits give how many magnitude bytes follow (at most 4), and the top bit gives
    // the sign: bytes 0x81 0x05 read as -5.
    const auto numBytes = (size_t) (sizeByte & 0x7f);

    if (numBytes > 4)
        throw CorvaneNetworkException (CorvaneNetworkException::notEnoughData);

    const auto magnitude = (std::uint32_t) readLittleEndian (numBytes);
    const auto value = (int) magnitude;
    return (sizeByte & 0x80) != 0 ? -value : value;
}

std::uint8_t VarStreamReader::readByte()
{
    require (1);
    return *position++;
}

std::uint64_t VarStreamReader::readLittleEndian (size_t numBytes)
{
    require (numBytes);
    std::uint64_t value = 0;

    // Byte i fills bits 8i to 8i+7, so the bytes 0x34 0x12 read as 0x1234.
    for (size_t i = 0; i < numBytes; ++i)
        value |= (std::uint64_t) position[i] << (8 * i);

    position += numBytes;
    return value;
}

void VarStreamReader::require (size_t numBytes) const
{
    // The request is compared with the span that remains rather than added to position, so a huge
    // numBytes cannot overflow the pointer.
    if (numBytes > (size_t) (end - position))
        throw CorvaneNetworkException (CorvaneNetworkException::notEnoughData);
}

void VarStreamReader::skip (size_t numBytes) noexcept
{
    // Unchecked: every caller has already called require or clamped the length.
    position += numBytes;
}
} // namespace corvane::network
