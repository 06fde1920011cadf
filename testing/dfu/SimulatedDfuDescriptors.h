#pragma once

#include <cstdint>
#include <vector>

namespace corvane::test
{
/** The descriptor bytes of the simulated DFU device. In run-time mode it has an audio-control, an
    audio-streaming and a DFU run-time interface (number 2); in DFU mode a single DFU interface
    (number 0). Both carry the DFU functional descriptor. */
struct SimulatedDfuDescriptors
{
    /** Interface number of the run-time DFU interface. */
    static constexpr uint8_t runtimeDfuInterface = 2;

    static std::vector<uint8_t> deviceDescriptor (uint16_t vendorId, uint16_t productId, uint16_t bcdDevice);
    static std::vector<uint8_t> configurationDescriptor (bool dfuMode);
};
} // namespace corvane::test
