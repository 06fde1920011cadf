/*
 * Shifts every data bit through the register one at a time, with no table; an empty buffer returns
 * zero.
 */
#include "Device/USB/Vex/ProfileSlotCrc.h"

uint32_t ProfileSlotCrc::compute (const uint8_t* data, size_t size) noexcept
{
    uint32_t crc = 0xFFFFFFFFu;

    for (size_t i = 0; i < size; ++i)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            const auto carry = crc & 1u;
            // The carry is the bit just shifted out, and it alone decides the XOR.
            crc = (crc >> 1) | ((uint32_t) (data[i] >> bit) & 1u) << 31;

            if (carry != 0)
                crc ^= 0xEDB88320u;
        }
    }

    return crc ^ 0xFFFFFFFFu;
}
