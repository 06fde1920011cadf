#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test
{
class SimulatedCompactDevice;

/** Fills a simulated compact device with every parameter the room-correction and profile models
    read, so none of their reads stalls: profile sync (0, 0, 4); attenuation, bypass and filter
    model (5, 0, 4 / 6 / 12); per channel instance 0 to 2 the band blocks 5 to 24 (bands 0 to 5
    Parametric, 6 to 15 Bypass, 16 to 19 second-order shelves), the crossover sections 25 to 28
    (off, 100 Hz), the coefficients 29 to 48 (24 zero bytes) and 53, 54, 55; per slot 0 to 31 its
    name, position, SoundID marker and valid flag (type 6, ids 0 to 3); the profile manager's
    active slot, trim, unsaved flag and PM_READY (type 7, ids 0, 2, 3, 4).

    Vendor commands 0 (new), 1 (save), 2 (delete), 3 (duplicate), 4 (new SoundID) and 5 (save to
    new) change the slots as a device does, queue the changed slot's parameters, then set
    PM_READY to 1 and queue it; each is carried out before the next read of the change queue. A
    new profile takes the first free slot and the lowest position no used slot holds; a slot's
    position written by the host moves it within the list of used slots, and every changed
    position is queued (SimulatedProfileOrder). */
class SimulatedCompactPopulation
{
public:
    /** Populates `device`; slots 0 to `usedSlots` - 1 hold "SLOT n" and are valid. */
    static void populate (SimulatedCompactDevice& device, int usedSlots = 2);

    /** Renames a slot as the device stores it, without queueing the change. */
    static void nameSlot (SimulatedCompactDevice& device, int slot, const std::string& name);

    /** A slot name as the device stores it: 31 bytes, NUL padded. */
    static std::vector<uint8_t> nameBytes (const std::string& name);

    /** A little-endian 4-byte integer. */
    static std::vector<uint8_t> word (int32_t value);
};
} // namespace corvane::test
