/*
 * Produces the raw descriptor bytes the simulated DFU device reports. The device descriptor is
 * fixed around the given IDs. The configuration descriptor is built by appending interface and
 * functional records, after which its total length is patched in.
 */
#include "testing/dfu/SimulatedDfuDescriptors.h"

namespace corvane::test
{
namespace
{
void appendInterface (std::vector<uint8_t>& bytes, uint8_t number, uint8_t interfaceClass, uint8_t subClass,
                      uint8_t protocol)
{
    bytes.insert (bytes.end(), {9, 4, number, 0, 0, interfaceClass, subClass, protocol, 0});
}

void appendDfuFunctional (std::vector<uint8_t>& bytes)
{
    // Can download, manifestation tolerant, detaches itself; 64-byte transfers; DFU 1.1.
    bytes.insert (bytes.end(), {9, 0x21, 0x0D, 0xFF, 0x00, 64, 0, 0x10, 0x01});
}
} // namespace

std::vector<uint8_t> SimulatedDfuDescriptors::deviceDescriptor (uint16_t vendorId, uint16_t productId,
                                                                uint16_t bcdDevice)
{
    // Each 16-bit ID is stored low byte first, so vendor 0x6B3E becomes 0x3E, 0x6B.
    return {18,
            1,
            0x00,
            0x02,
            0xEF,
            0x02,
            0x01,
            64,
            (uint8_t) (vendorId & 0xFF),
            (uint8_t) (vendorId >> 8),
            (uint8_t) (productId & 0xFF),
            (uint8_t) (productId >> 8),
            (uint8_t) (bcdDevice & 0xFF),
            (uint8_t) (bcdDevice >> 8),
            1,
            2,
            3,
            1};
}

std::vector<uint8_t> SimulatedDfuDescriptors::configurationDescriptor (bool dfuMode)
{
    // The 1 or 3 here must match the number of appendInterface calls below; claim in
    // SimulatedDfuDevice accepts the same counts.
    std::vector<uint8_t> bytes{9, 2, 0, 0, (uint8_t) (dfuMode ? 1 : 3), 1, 0, 0x80, 50};

    if (dfuMode)
    {
        appendInterface (bytes, 0, 0xFE, 0x01, 0x02);
        appendDfuFunctional (bytes);
    }
    else
    {
        appendInterface (bytes, 0, 0x01, 0x01, 0x20);
        appendInterface (bytes, 1, 0x01, 0x02, 0x20);
        appendInterface (bytes, runtimeDfuInterface, 0xFE, 0x01, 0x01);
        appendDfuFunctional (bytes);
    }

    // The total length is known only after appending: 27 bytes in DFU mode (three nine-byte
    // records) and 45 in run-time mode, stored low byte first.
    bytes[2] = (uint8_t) (bytes.size() & 0xFF);
    bytes[3] = (uint8_t) (bytes.size() >> 8);
    return bytes;
}
} // namespace corvane::test
