#pragma once

#include <cstddef>
#include <cstdint>

/** The check the flagship reports for a profile slot's memory: the reflected CRC-32 (polynomial
    0xEDB88320) in its shift-in form, which feeds each data bit into the top of the register
    instead of XOR-ing it in at the bottom; "abc" gives 0x9C23B812 (the table form of zlib gives
    0x352441C2). */
class ProfileSlotCrc
{
public:
    /** The complemented register after every bit of `data`, least significant bit of each byte
        first. */
    static uint32_t compute (const uint8_t* data, size_t size) noexcept;
};
