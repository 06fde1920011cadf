#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

/** One EQ band or crossover section as the devices hold it: 8 bytes, little-endian; gain in dB
    and Q travel × 256. */
struct FilterMemBlock
{
    static constexpr size_t size = 8;

    uint8_t type = 0;
    uint8_t flag = 0;
    uint16_t frequency = 0;
    int16_t gain = 0;
    int16_t q = 0;

    /** dB or Q as the block's signed field: × 256, halves away from zero, saturated. */
    static int16_t toField (float value) noexcept;

    /** A signed field ÷ 256. */
    static float fromField (int16_t field) noexcept { return (float) field / 256.0f; }

    std::array<uint8_t, size> toBytes() const noexcept;

    /** The block of a reply; nothing when it is shorter than 8 bytes. */
    static std::optional<FilterMemBlock> fromBytes (const uint8_t* bytes, size_t count) noexcept;
};
