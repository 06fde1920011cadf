#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::test
{
/** Builds firmware image files of the maker's format: the identifier, a 16-byte header, the image
    table right after it and the images after the table. */
struct FirmwareFileBuilder
{
    /** A well-formed file holding `images` in order. */
    static std::vector<uint8_t> build (const std::vector<std::vector<uint8_t>>& images, uint32_t entrySize = 12);

    /** `count` bytes that count up from `seed`, so every image is recognisable. */
    static std::vector<uint8_t> pattern (size_t count, uint8_t seed = 0);

    /** Writes a little-endian 32-bit value at `offset`. */
    static void putU32 (std::vector<uint8_t>& file, size_t offset, uint32_t value);
};
} // namespace corvane::test
