/*
 * Converts levels between doubles and the devices' signed 16-bit 1/256 fixed-point form,
 * saturating at the range ends, and stores it as little-endian byte pairs.
 */
#include "uac/DecibelCodec.h"

#include <cmath>

namespace UacLib
{
int16_t DecibelCodec::toFixed (double value)
{
    const auto scaled = value * 256.0;

    if (std::isnan (scaled))
        return 0;

    // Example: -200 dB scales to -51200, which clamps to -32768.
    if (scaled <= -32768.0)
        return INT16_MIN;

    if (scaled >= 32767.0)
        return INT16_MAX;

    return (int16_t) std::trunc (scaled);
}

void DecibelCodec::toBytes (double value, unsigned char* out)
{
    const auto raw = (uint16_t) toFixed (value);
    out[0] = (unsigned char) (raw & 0xFF);
    out[1] = (unsigned char) (raw >> 8);
}

double DecibelCodec::fromBytes (const unsigned char* in)
{
    // Example: bytes 0x00, 0xFF read as 0xFF00, which is -256 as int16, or -1.0.
    return fromFixed ((int16_t) (uint16_t) (in[0] | (in[1] << 8)));
}
} // namespace UacLib
