#pragma once

#include <cstdint>
#include <vector>

namespace corvane::test
{
/** One request as the simulated DFU device saw it. */
struct DfuRequestRecord
{
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    /** The bytes the host sent (host-to-device requests). */
    std::vector<uint8_t> data;
    /** Whether the device was in DFU mode. */
    bool inDfuMode = false;
    /** Whether the device answered it. */
    bool succeeded = false;
    /** The DFU state after the request. */
    uint8_t stateAfter = 0;
    /** When it arrived (milliseconds, high-resolution counter). */
    double timeMs = 0;
};
} // namespace corvane::test
