#pragma once

#include <cstdint>

namespace UacLib
{
/** The devices' fixed-point form of levels: signed 16-bit in 1/256 units (decibels, delays).

    Writing saturates at the ends of the 16-bit range instead of wrapping, so -200 dB reaches
    the device as the lowest level and not as +56 dB. */
class DecibelCodec
{
public:
    /** value × 256, truncated toward zero and held within -32768 to 32767; NaN gives 0. */
    static int16_t toFixed (double value);

    /** The signed 16-bit raw value divided by 256. */
    static double fromFixed (int16_t raw) { return raw / 256.0; }

    /** Little-endian bytes of a raw value. */
    static void toBytes (double value, unsigned char* out);
    static double fromBytes (const unsigned char* in);
};
} // namespace UacLib
