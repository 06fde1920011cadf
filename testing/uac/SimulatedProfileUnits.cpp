/*
 * Simulates the profile-managing units of a device on top of its control store. handle() takes
 * class requests to an interface: it answers GET MEM on the manager unit from per-slot memory held
 * here, and for SET CUR on the manager or slot unit it changes slot controls through the device's
 * setCur/setCurInt and queues change reports. Those SET CUR calls still return nullopt, so the
 * device stores the written bytes afterwards. Recognised manager operations and renames end with
 * finish(), whose report follows the slot reports already queued.
 */
#include "testing/uac/SimulatedProfileUnits.h"

#include "testing/SimulatedProfileOrder.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "usb/UsbRequest.h"

#include <algorithm>

namespace corvane::test
{
namespace
{
constexpr uint8_t curRequest = 1;
constexpr uint8_t memRequest = 3;
constexpr unsigned int blockSize = 256;
constexpr int slots = 32;

SimulatedProfileUnits::Bytes nameBytes (const juce::String& name)
{
    // Always 32 zero-padded bytes. The name's UTF-8 bytes without the terminator are copied and
    // cut at 32, so a 32-byte name keeps no terminator.
    SimulatedProfileUnits::Bytes bytes (32, 0);
    const auto utf8 = name.toUTF8();
    std::copy_n (utf8.getAddress(), std::min<size_t> (32, utf8.sizeInBytes() - 1), bytes.begin());
    return bytes;
}

int readInt (const uint8_t* data, unsigned int length)
{
    // Little-endian over at most four bytes: a one-byte payload of 5 reads 5, and length 0 reads
    // 0. Shorter values are not sign-extended.
    uint32_t value = 0;

    for (unsigned int i = 0; i < std::min (length, 4u); ++i)
        value |= (uint32_t) data[i] << (8 * i);

    return (int) value;
}
} // namespace

SimulatedProfileUnits::SimulatedProfileUnits (SimulatedUacDevice& deviceToUse, uint8_t manager, uint8_t slot)
    : device (deviceToUse)
    , managerUnit (manager)
    , slotUnit (slot)
{
}

void SimulatedProfileUnits::setSlot (int slot, const juce::String& name, int position, int marker, int valid, int crc)
{
    device.setCur (slotUnit, 6, (uint8_t) slot, nameBytes (name));
    device.setCurInt (slotUnit, 7, (uint8_t) slot, position);
    device.setCurInt (slotUnit, 8, (uint8_t) slot, marker);
    device.setCurInt (slotUnit, 9, (uint8_t) slot, valid);
    device.setCurInt (slotUnit, 10, (uint8_t) slot, crc);
}

void SimulatedProfileUnits::setSlotMemory (int slot, Bytes bytes)
{
    memory[slot] = std::move (bytes);
}

std::optional<UacLib::ReturnStatus> SimulatedProfileUnits::handle (UacLib::UsbRequest& request)
{
    // Only class requests to an interface pass; the direction bit is masked off so GET and SET
    // both match.
    if ((request.getBmRequestType() & 0x7F) != 0x21)
        return std::nullopt;

    const bool isGet = (request.getBmRequestType() & 0x80) != 0;
    // The entity id sits in the high byte of wIndex.
    const auto unit = request.getWIndex() >> 8;

    if (unit == slotUnit)
    {
        // The result is nullopt even when the write is acted on, so the device then stores the
        // sent value itself. This is why rename and move leave their own selector to be written
        // after this returns.
        if (!isGet && request.getBRequest() == curRequest)
            operateOnSlot ((uint8_t) (request.getWValue() >> 8), (int) (request.getWValue() & 0xFF),
                           request.getDataPtr(), request.getDataLength());

        return std::nullopt;
    }

    if (unit != managerUnit)
        return std::nullopt;

    if (isGet && request.getBRequest() == memRequest)
    {
        const auto slot = request.getWValue() >> 8;
        // wValue holds the slot in the high byte and the block number in the low byte: wValue
        // 0x0302 reads slot 3 from byte offset 512.
        const auto offset = (size_t) (request.getWValue() & 0xFF) * blockSize;
        // operator[] adds an empty entry for a slot with no memory, which then reads as zero
        // bytes.
        const auto& bytes = memory[slot];
        // A block past the end yields nothing, and the last block comes back short: 600 bytes read
        // at block 2 (offset 512) gives 88.
        const auto available = offset < bytes.size() ? bytes.size() - offset : 0;
        const auto count = (unsigned int) std::min<size_t> (available, request.getDataLength());
        std::copy_n (bytes.begin() + (long) std::min (offset, bytes.size()), count, request.getDataPtr());
        request.setLenDone (count);
        return UacLib::ReturnStatus::success;
    }

    if (!isGet && request.getBRequest() == curRequest)
        operate ((uint8_t) (request.getWValue() >> 8), request.getDataPtr(), request.getDataLength());

    return std::nullopt;
}

int SimulatedProfileUnits::freeSlot() const
{
    // The first slot whose valid flag (selector 9) reads 0 wins; an unset flag also reads 0
    // through getCurInt. Returns -1 when all 32 slots are valid.
    for (int slot = 0; slot < slots; ++slot)
        if (device.getCurInt (slotUnit, 9, (uint8_t) slot) == 0)
            return slot;

    return -1;
}

SimulatedProfileOrder::Positions SimulatedProfileUnits::usedPositions() const
{
    SimulatedProfileOrder::Positions used;

    // Maps each valid slot to its stored position; invalid slots keep stale positions that are
    // never counted.
    for (int slot = 0; slot < slots; ++slot)
        if (device.getCurInt (slotUnit, 9, (uint8_t) slot) != 0)
            used[slot] = device.getCurInt (slotUnit, 7, (uint8_t) slot);

    return used;
}

void SimulatedProfileUnits::queueSlot (int slot)
{
    // Reports name, position, marker and valid flag in that order; the CRC is not reported.
    for (uint8_t selector : {6, 7, 8, 9})
        device.queueChangeReport (slotUnit, selector, (uint16_t) slot);
}

void SimulatedProfileUnits::finish()
{
    // Writes the done flag and queues its report after any slot reports, so it arrives last.
    device.setCurInt (managerUnit, 14, 0, 1);
    device.queueChangeReport (managerUnit, 14, 0);
}

void SimulatedProfileUnits::operate (uint8_t selector, const uint8_t* data, unsigned int length)
{
    switch (selector)
    {
        case 6:
        {
            // A switch to another slot: the device loads that profile and reports the end.
            const auto slot = readInt (data, length);

            // An out-of-range slot returns without finish(), so no end is reported. A valid one
            // changes nothing here: the device stores the written slot as the manager's selector 6
            // once handle returns nullopt.
            if (slot < 0 || slot >= slots)
                return;

            break;
        }

        case 7:
        case 15:
        case 11:
        {
            const auto slot = freeSlot();

            // With no free slot nothing is created, but finish() still reports the end.
            if (slot < 0)
                break;

            const auto source = readInt (data, length);
            const auto name = selector == 11 ? juce::String::fromUTF8 ((const char*) nameBytes ("").data())
                                             : juce::String::fromUTF8 ((const char*) data, (int) length);

            if (selector == 11)
            {
                // A duplicate copies the source's name, or 32 zero bytes when it has none, and its
                // memory. For new and save-to-new, the payload is the name.
                const auto sourceName = device.getCur (slotUnit, 6, (uint8_t) source).value_or (Bytes (32, 0));
                device.setCur (slotUnit, 6, (uint8_t) slot, sourceName);
                memory[slot] = memory[source];
            }
            else
            {
                device.setCur (slotUnit, 6, (uint8_t) slot, nameBytes (name));
            }

            // usedPositions runs before the valid flag is set, so the new slot's own stale
            // position is not counted as used.
            device.setCurInt (slotUnit, 7, (uint8_t) slot,
                              SimulatedProfileOrder::positionForNewProfile (usedPositions()));
            device.setCurInt (slotUnit, 9, (uint8_t) slot, 1);
            queueSlot (slot);
            // The active slot becomes the new one; its report follows the slot's four reports and
            // precedes finish().
            device.setCurInt (managerUnit, 6, 0, slot);
            device.queueChangeReport (managerUnit, 6, 0);
            break;
        }

        case 8:
            // Saving only clears the unsaved flag.
            device.setCurInt (managerUnit, 13, 0, 0);
            device.queueChangeReport (managerUnit, 13, 0);
            break;

        case 9:
        {
            const auto slot = readInt (data, length);

            if (slot < 0 || slot >= slots)
                break;

            // Deleting clears the name and valid flag and drops the memory. The position stays
            // stored but no longer counts, because usedPositions skips invalid slots.
            device.setCur (slotUnit, 6, (uint8_t) slot, nameBytes (""));
            device.setCurInt (slotUnit, 9, (uint8_t) slot, 0);
            memory.erase (slot);
            queueSlot (slot);
            break;
        }

        default:
            return;
    }

    finish();
}

void SimulatedProfileUnits::operateOnSlot (uint8_t selector, int slot, const uint8_t* data, unsigned int length)
{
    // Out-of-range slots are ignored without any report.
    if (slot < 0 || slot >= slots)
        return;

    if (selector == 6)
    {
        // A rename: the device keeps the name it was sent (stored after this returns), reports it
        // back and reports the end of the operation.
        device.queueChangeReport (slotUnit, 6, (uint16_t) slot);
        finish();
    }
    else if (selector == 7)
    {
        // A move reports positions only; no finish() follows it.
        move (slot, readInt (data, length));
    }
}

void SimulatedProfileUnits::move (int slot, int position)
{
    // Positions outside 0..31 are ignored, and then nothing is reported.
    if (position < 0 || position >= slots)
        return;

    // Reads the slot's position before the device overwrites it with the written one.
    const auto from = device.getCurInt (slotUnit, 7, (uint8_t) slot);

    // Every other slot that SimulatedProfileOrder shifts is stored and reported, in the order it
    // returns them.
    for (const auto& [other, to] : SimulatedProfileOrder::othersAfterMove (usedPositions(), slot, from, position))
    {
        device.setCurInt (slotUnit, 7, (uint8_t) other, to);
        device.queueChangeReport (slotUnit, 7, (uint16_t) other);
    }

    // The moved slot's own position is stored after this returns, as written.
    device.queueChangeReport (slotUnit, 7, (uint16_t) slot);
}
} // namespace corvane::test
