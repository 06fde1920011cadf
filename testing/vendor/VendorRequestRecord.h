#pragma once

#include <cstdint>
#include <vector>

namespace corvane::test
{
/** One control transfer as the simulated compact device saw it. */
struct VendorRequestRecord
{
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    /** The bytes the host sent (host-to-device requests only). */
    std::vector<uint8_t> data;
    /** What the device answered: the bytes transferred or a LIBUSB_ERROR_* code. */
    int result = 0;
    /** When the transfer reached the device, in microseconds of the system's monotonic clock
        (CLOCK_MONOTONIC, as juce::Time::getHighResolutionTicks() reads it on Linux), so stamps compare
        across processes. */
    int64_t receivedMicros = 0;
};
} // namespace corvane::test
