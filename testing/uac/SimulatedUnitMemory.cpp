/*
 * Simulates one unit's MEM memory. Regions map address ranges to block sizes, and blocks holds
 * only the blocks that were set or written. handle() serves class MEM requests for this unit by
 * walking consecutive addresses from wValue.
 */
#include "testing/uac/SimulatedUnitMemory.h"

#include "usb/UsbRequest.h"

#include <algorithm>

namespace corvane::test
{
namespace
{
constexpr uint8_t memRequest = 3;
}

SimulatedUnitMemory::SimulatedUnitMemory (uint8_t unit)
    : unitId (unit)
{
}

void SimulatedUnitMemory::addRegion (uint16_t first, uint16_t last, unsigned int blockSize)
{
    regions.push_back ({first, last, blockSize});
}

void SimulatedUnitMemory::setBlock (uint16_t address, Bytes bytes)
{
    blocks[address] = std::move (bytes);
}

SimulatedUnitMemory::Bytes SimulatedUnitMemory::getBlock (uint16_t address) const
{
    const auto found = blocks.find (address);
    const auto* region = regionOf (address);
    // A stored block is cut or zero-padded to its region's size; outside every region it comes
    // back as stored, or empty if it was never set.
    auto block = found != blocks.end() ? found->second : Bytes();
    block.resize (region != nullptr ? region->blockSize : block.size(), 0);
    return block;
}

const SimulatedUnitMemory::Region* SimulatedUnitMemory::regionOf (uint16_t address) const
{
    for (const auto& region : regions)
        if (address >= region.first && address <= region.last)
            return &region;

    return nullptr;
}

std::optional<UacLib::ReturnStatus> SimulatedUnitMemory::handle (UacLib::UsbRequest& request)
{
    // Both directions pass the type test because bit 7 is masked off; the unit id sits in wIndex's
    // high byte.
    if ((request.getBmRequestType() & 0x7F) != 0x21 || request.getBRequest() != memRequest ||
        (request.getWIndex() >> 8) != unitId)
        return std::nullopt;

    const auto start = request.getWValue();
    const auto* region = regionOf (start);

    if (region == nullptr)
        return std::nullopt;

    const auto length = request.getDataLength();
    const bool isGet = (request.getBmRequestType() & 0x80) != 0;
    auto* data = request.getDataPtr();

    // Only the start address's region is looked up, and its block size applies at every step: with
    // 4-byte blocks, 10 bytes from address 0x10 touch 0x10, 0x11 and 0x12, moving 4, 4 and 2
    // bytes.
    for (unsigned int offset = 0, address = start; offset < length; offset += region->blockSize, ++address)
    {
        const auto count = std::min (region->blockSize, length - offset);

        if (isGet)
        {
            const auto block = getBlock ((uint16_t) address);
            std::copy (block.begin(), block.begin() + count, data + offset);
        }
        else
        {
            // A short write changes only the first count bytes; the rest of the block keeps its
            // old or zero content.
            auto block = getBlock ((uint16_t) address);
            std::copy (data + offset, data + offset + count, block.begin());
            blocks[(uint16_t) address] = block;
        }
    }

    request.setLenDone (length);
    return UacLib::ReturnStatus::success;
}
} // namespace corvane::test
