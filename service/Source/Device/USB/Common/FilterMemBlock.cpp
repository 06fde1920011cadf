/*
 * Packs and unpacks the 8-byte filter block field by field, low byte first, with the dB and Q
 * fields rounded through the shared fixed-point conversion.
 */
#include "Device/USB/Common/FilterMemBlock.h"

#include "Device/USB/Common/FixedPointValue.h"

int16_t FilterMemBlock::toField (float value) noexcept
{
    return FixedPointValue::toDevice16 (value);
}

std::array<uint8_t, FilterMemBlock::size> FilterMemBlock::toBytes() const noexcept
{
    // The unsigned casts keep the two's-complement bits, so a gain field of -256 (-1 dB) is sent
    // as bytes 00 FF.
    const auto g = (uint16_t) gain;
    const auto quality = (uint16_t) q;
    return {type,
            flag,
            (uint8_t) (frequency & 0xFF),
            (uint8_t) (frequency >> 8),
            (uint8_t) (g & 0xFF),
            (uint8_t) (g >> 8),
            (uint8_t) (quality & 0xFF),
            (uint8_t) (quality >> 8)};
}

std::optional<FilterMemBlock> FilterMemBlock::fromBytes (const uint8_t* bytes, size_t count) noexcept
{
    if (bytes == nullptr || count < size)
        return std::nullopt;

    FilterMemBlock block;
    block.type = bytes[0];
    block.flag = bytes[1];
    block.frequency = (uint16_t) (bytes[2] | bytes[3] << 8);
    // Casting to unsigned and then signed restores negative fields, so bytes 00 FF read back as
    // -256.
    block.gain = (int16_t) (uint16_t) (bytes[4] | bytes[5] << 8);
    block.q = (int16_t) (uint16_t) (bytes[6] | bytes[7] << 8);
    return block;
}
