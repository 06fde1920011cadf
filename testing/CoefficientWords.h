#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::test
{
/** The little-endian signed 32-bit words of a coefficient upload. */
inline std::vector<int32_t> wordsOf (const std::vector<uint8_t>& bytes)
{
    std::vector<int32_t> words;

    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        words.push_back ((int32_t) ((uint32_t) bytes[i] | (uint32_t) bytes[i + 1] << 8 | (uint32_t) bytes[i + 2] << 16 |
                                    (uint32_t) bytes[i + 3] << 24));

    return words;
}

/** The little-endian bytes of signed 32-bit words, as the devices hold coefficients. */
inline std::vector<uint8_t> bytesOf (const std::vector<int32_t>& words)
{
    std::vector<uint8_t> bytes;

    for (const auto word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((uint8_t) ((uint32_t) word >> shift));

    return bytes;
}

template <std::size_t n> std::vector<int32_t> toVector (const std::array<int32_t, n>& words)
{
    return std::vector<int32_t> (words.begin(), words.end());
}
} // namespace corvane::test
