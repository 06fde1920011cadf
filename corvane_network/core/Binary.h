#pragma once

#include "core/NetworkStream.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace corvane::network
{
/** The big-endian codec of one attribute type.

    The primary template covers the fixed-width types (integers, bool, double, enumerations such
    as NodeType): each is written as its width in bytes, most significant first; bool as one
    byte 0 or 1. Texts, vars, memory blocks and vectors of vars have their own specialisations.
    Encoders throw CorvaneNetworkException "stream too small for writing data", decoders
    "stream has not enough data to read". */
template <typename T> struct Binary
{
    static_assert (std::is_arithmetic_v<T> || std::is_enum_v<T>, "no peer codec for this type");

    /** Writes the value at the stream's write position. */
    static void serialise (const T& value, NetworkStream& stream)
    {
        std::uint8_t bytes[sizeof (T)];
        toBigEndian (value, bytes);
        stream.write (bytes, sizeof (T));
    }

    /** Reads a value from the stream's read position. */
    static void deserialise (T& value, NetworkStream& stream)
    {
        std::uint8_t bytes[sizeof (T)];
        stream.read (bytes, sizeof (T));
        value = fromBigEndian (bytes);
    }

private:
    using Bits =
        std::conditional_t<sizeof (T) == 1, std::uint8_t,
                           std::conditional_t<sizeof (T) == 2, std::uint16_t,
                                              std::conditional_t<sizeof (T) == 4, std::uint32_t, std::uint64_t>>>;

    static_assert (sizeof (T) == sizeof (Bits), "unexpected width of a fixed-width attribute");

    static void toBigEndian (const T& value, std::uint8_t* bytes)
    {
        Bits bits;

        if constexpr (std::is_same_v<T, bool>)
            bits = value ? 1 : 0;
        else
            std::memcpy (&bits, &value, sizeof (T));

        for (size_t i = 0; i < sizeof (T); ++i)
            bytes[i] = (std::uint8_t) (bits >> (8 * (sizeof (T) - 1 - i)));
    }

    static T fromBigEndian (const std::uint8_t* bytes)
    {
        Bits bits = 0;

        for (size_t i = 0; i < sizeof (T); ++i)
            bits = (Bits) ((bits << 8) | bytes[i]);

        if constexpr (std::is_same_v<T, bool>)
        {
            // Any byte other than 0 reads as true.
            return bits != 0;
        }
        else
        {
            T value;
            std::memcpy (&value, &bits, sizeof (T));
            return value;
        }
    }
};

/** Text: unsigned 32-bit count n (UTF-8 bytes + 1), then the UTF-8 bytes and a 0 byte. Received
    text that is not valid UTF-8 fails to decode. */
template <> struct Binary<juce::String>
{
    static void serialise (const juce::String& value, NetworkStream& stream);
    static void deserialise (juce::String& value, NetworkStream& stream);
};

/** A var: unsigned 32-bit count n, then n bytes of JUCE's binary stream form of the var. */
template <> struct Binary<juce::var>
{
    static void serialise (const juce::var& value, NetworkStream& stream);
    static void deserialise (juce::var& value, NetworkStream& stream);
};

/** A block of bytes: unsigned 32-bit count n, then the n bytes. */
template <> struct Binary<juce::MemoryBlock>
{
    static void serialise (const juce::MemoryBlock& value, NetworkStream& stream);
    static void deserialise (juce::MemoryBlock& value, NetworkStream& stream);
};

/** A list of vars: unsigned 32-bit element count, then each element in the var form. */
template <> struct Binary<std::vector<juce::var>>
{
    static void serialise (const std::vector<juce::var>& value, NetworkStream& stream);
    static void deserialise (std::vector<juce::var>& value, NetworkStream& stream);
};
} // namespace corvane::network
