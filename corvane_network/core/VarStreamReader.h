#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace corvane::network
{
/** Reads a var in JUCE's binary stream form (the form juce::var::writeToStream writes) from
    untrusted bytes.

    Gives the same value as juce::var::readFromStream for well-formed input, but checks every
    declared length and element count against the bytes that are really there before it
    allocates, and limits the nesting of arrays, so that a hostile peer cannot make the program
    allocate gigabytes or overflow its stack. Malformed input throws CorvaneNetworkException
    "stream has not enough data to read". */
class VarStreamReader
{
public:
    /** Deepest nesting of arrays accepted. */
    static constexpr int maxNestingDepth = 64;

    VarStreamReader (const std::uint8_t* data, size_t numBytes) noexcept;

    /** Reads one var (a void var when the data is empty). */
    juce::var readVar();

private:
    juce::var readVar (int depth);
    int readCompressedInt();
    std::uint8_t readByte();
    std::uint64_t readLittleEndian (size_t numBytes);
    void require (size_t numBytes) const;
    void skip (size_t numBytes) noexcept;

    const std::uint8_t* position;
    const std::uint8_t* end;
};
} // namespace corvane::network
