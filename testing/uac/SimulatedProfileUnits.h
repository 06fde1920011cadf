#pragma once

#include "testing/SimulatedProfileOrder.h"
#include "usb/ReturnStatus.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace UacLib
{
class UsbRequest;
}

namespace corvane::test
{
class SimulatedUacDevice;

/** The flagship's stored profiles on a simulated device: per slot (the slot unit's channel) a
    name (selector 6, 32 bytes), position (7), SoundID marker (8), valid flag (9) and CRC (10);
    the manager unit's active slot (6), unsaved (13) and done (14) flags; and each slot's memory,
    read by GET MEM of 256-byte blocks at slot << 8 | block, whose last block comes back short.

    The operations (SET CUR on the manager unit: 6 switch to a slot, 7 new, 8 save, 9 delete, 11
    duplicate, 15 save to new; on the slot unit: 6 rename) change the slots and queue the reports
    a device sends: the changed slot's selectors, then selector 14 with a positive value, which
    ends every one of them. A new profile takes the first free slot and the lowest position no
    used slot holds; a slot's new position (SET CUR selector 7 of the slot unit) moves it within
    the list of used slots (both by SimulatedProfileOrder), and each changed position is
    reported. Not locked: its device's custom handler runs it under the device's lock. */
class SimulatedProfileUnits
{
public:
    using Bytes = std::vector<uint8_t>;

    SimulatedProfileUnits (SimulatedUacDevice& device, uint8_t managerUnit, uint8_t slotUnit);

    /** Stores one slot's controls. */
    void setSlot (int slot, const juce::String& name, int position, int marker, int valid, int crc);

    /** The slot's memory. */
    void setSlotMemory (int slot, Bytes bytes);

    /** Answers GET MEM of the manager unit and acts on its operations (the device then stores the
        written bytes as usual); nothing for other requests. */
    std::optional<UacLib::ReturnStatus> handle (UacLib::UsbRequest& request);

private:
    void operate (uint8_t selector, const uint8_t* data, unsigned int length);
    void operateOnSlot (uint8_t selector, int slot, const uint8_t* data, unsigned int length);
    void move (int slot, int position);
    int freeSlot() const;
    SimulatedProfileOrder::Positions usedPositions() const;
    void queueSlot (int slot);
    void finish();

    SimulatedUacDevice& device;
    uint8_t managerUnit, slotUnit;
    std::map<int, Bytes> memory;
};
} // namespace corvane::test
