#pragma once

#include <cstdint>

namespace UacLib
{
/** The six bytes of a DFU_GETSTATUS reply. */
struct UsbDfuStatusReply
{
    /** bStatus: 0 (OK) or the device's error code. */
    uint8_t status = 0;

    /** bwPollTimeout: the least time to wait before the next request, in milliseconds. */
    uint32_t pollTimeoutMs = 0;

    /** bState, the device's DFU state. */
    uint8_t state = 0;

    /** iString, the index of a text describing the status. */
    uint8_t stringIndex = 0;

    /** How many of the six bytes arrived. */
    unsigned int length = 0;

    /** Whether the device reported the whole reply. */
    bool isComplete() const { return length >= 6; }
};
} // namespace UacLib
