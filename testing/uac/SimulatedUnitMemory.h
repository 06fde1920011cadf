#pragma once

#include "usb/ReturnStatus.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace UacLib
{
class UsbRequest;
}

namespace corvane::test
{
/** Memory of one simulated unit addressed by stride: each address holds one block of its
    region's size, and a MEM request spanning several blocks reads or writes the blocks at
    consecutive addresses (blocks never written read as zeros). Not locked: its device's custom
    handler runs it under the device's lock. */
class SimulatedUnitMemory
{
public:
    using Bytes = std::vector<uint8_t>;

    explicit SimulatedUnitMemory (uint8_t unitId);

    /** Addresses `first` to `last` hold blocks of `blockSize` bytes. */
    void addRegion (uint16_t first, uint16_t last, unsigned int blockSize);

    void setBlock (uint16_t address, Bytes bytes);
    Bytes getBlock (uint16_t address) const;

    /** Answers a MEM request to this unit; nothing for any other request or an address outside
        every region. */
    std::optional<UacLib::ReturnStatus> handle (UacLib::UsbRequest& request);

private:
    struct Region
    {
        uint16_t first, last;
        unsigned int blockSize;
    };

    const Region* regionOf (uint16_t address) const;

    uint8_t unitId;
    std::vector<Region> regions;
    std::map<uint16_t, Bytes> blocks;
};
} // namespace corvane::test
