/*
 * Fills a simulated compact device with its starting parameters and gives it profile behaviour.
 * `populate` writes every value with setParameter, so nothing starts queued, then installs
 * callbacks: received commands are buffered and carried out by `runCommand` just before each
 * change-queue read, and every host parameter write reaches `moveSlot`. The helpers read and write
 * slot parameters as little-endian words and queue each change through changeOnDevice.
 */
#include "testing/vendor/SimulatedCompactPopulation.h"

#include "testing/SimulatedProfileOrder.h"
#include "testing/vendor/SimulatedCompactDevice.h"

#include <algorithm>
#include <memory>

namespace corvane::test
{
namespace
{
constexpr uint8_t bandType = 2;
constexpr uint8_t slotType = 6;
constexpr uint8_t managerType = 7;
constexpr int slots = 32;

// Eight bytes: type, the byte 1, then frequency, gain and q as 16-bit little-endian; frequency
// 12800 (0x3200) gives 0x00, 0x32.
std::vector<uint8_t> block (uint8_t type, uint16_t frequency, int16_t gain, int16_t q)
{
    return {type,
            1,
            (uint8_t) (frequency & 0xFF),
            (uint8_t) (frequency >> 8),
            (uint8_t) ((uint16_t) gain & 0xFF),
            (uint8_t) ((uint16_t) gain >> 8),
            (uint8_t) ((uint16_t) q & 0xFF),
            (uint8_t) ((uint16_t) q >> 8)};
}

constexpr uint8_t positionId = 1;
constexpr uint8_t validId = 3;

// Little-endian over at most four bytes, with missing ones taken as zero: an empty parameter reads
// 0, and {0x05, 0x01} reads 261.
int readWord (const std::vector<uint8_t>& bytes)
{
    uint32_t value = 0;

    for (size_t i = 0; i < std::min<size_t> (bytes.size(), 4); ++i)
        value |= (uint32_t) bytes[i] << (8 * i);

    return (int) value;
}

// Slot to position, for slots whose valid word is non-zero.
SimulatedProfileOrder::Positions usedPositions (const SimulatedVendorModel& model)
{
    SimulatedProfileOrder::Positions used;

    for (int slot = 0; slot < slots; ++slot)
        if (readWord (model.getParameter ({slotType, (uint8_t) slot, validId})) != 0)
            used[slot] = readWord (model.getParameter ({slotType, (uint8_t) slot, positionId}));

    return used;
}

// Lowest slot whose valid flag is missing or has a zero first byte; -1 when all 32 are taken.
int firstFreeSlot (SimulatedVendorModel& model)
{
    for (int slot = 0; slot < slots; ++slot)
    {
        const auto valid = model.getParameter ({slotType, (uint8_t) slot, 3});

        if (valid.empty() || valid[0] == 0)
            return slot;
    }

    return -1;
}

void fillSlot (SimulatedVendorModel& model, int slot, const std::vector<uint8_t>& name, int marker)
{
    // The position is chosen while the slot is still invalid, so the slot is absent from the used
    // positions; the valid flag is queued last.
    const auto position = SimulatedProfileOrder::positionForNewProfile (usedPositions (model));
    model.changeOnDevice ({slotType, (uint8_t) slot, 0}, name);
    model.changeOnDevice ({slotType, (uint8_t) slot, positionId}, SimulatedCompactPopulation::word (position));
    model.changeOnDevice ({slotType, (uint8_t) slot, 2}, SimulatedCompactPopulation::word (marker));
    model.changeOnDevice ({slotType, (uint8_t) slot, validId}, SimulatedCompactPopulation::word (1));
}

void runCommand (SimulatedVendorModel& model, const SimulatedVendorModel::Command& command)
{
    const auto& [number, bytes] = command;
    // The text is the bytes up to the first NUL, or all of them when there is none.
    const auto text = std::string (bytes.begin(), std::find (bytes.begin(), bytes.end(), 0));

    switch (number)
    {
        case 0:
        case 4:
        case 5:
            // Fills the first free slot, with marker 1 only for command 4, and makes it the active
            // slot; with no free slot only PM_READY is queued.
            if (const auto slot = firstFreeSlot (model); slot >= 0)
            {
                fillSlot (model, slot, SimulatedCompactPopulation::nameBytes (text), number == 4 ? 1 : 0);
                model.changeOnDevice ({managerType, 0, 0}, SimulatedCompactPopulation::word (slot));
            }
            break;

        case 1:
            // Clears the unsaved flag.
            model.changeOnDevice ({managerType, 0, 3}, SimulatedCompactPopulation::word (0));
            break;

        case 2:
            // Clears the name and valid flag of the slot given in the first byte; its position and
            // marker stay.
            if (!bytes.empty() && bytes[0] < slots)
            {
                model.changeOnDevice ({slotType, bytes[0], 0}, SimulatedCompactPopulation::nameBytes (""));
                model.changeOnDevice ({slotType, bytes[0], 3}, SimulatedCompactPopulation::word (0));
            }
            break;

        case 3:
            // Copies the stored name of the slot given in the first byte into the first free slot,
            // with marker 0.
            if (const auto slot = firstFreeSlot (model); slot >= 0 && !bytes.empty() && bytes[0] < slots)
                fillSlot (model, slot, model.getParameter ({slotType, bytes[0], 0}), 0);
            break;

        default:
            // Unknown commands queue no PM_READY.
            return;
    }

    model.changeOnDevice ({managerType, 0, 4}, SimulatedCompactPopulation::word (1));
}
/** A slot's new position, written by the host, moves the profile within the list of used slots;
    the device reports every position that changed, the moved slot's own too. */
void moveSlot (SimulatedVendorModel& model, const SimulatedVendorModel::ParameterAddress& address,
               const std::vector<uint8_t>& previous)
{
    // Runs after every host write, with the new bytes already stored; only a slot position within
    // 0 to 31 is acted on.
    const auto [type, slot, parameterId] = address;
    const auto position = readWord (model.getParameter (address));

    if (type != slotType || parameterId != positionId || slot >= slots || position < 0 || position >= slots)
        return;

    // The used positions already hold the moved slot's new position.
    for (const auto& [other, to] :
         SimulatedProfileOrder::othersAfterMove (usedPositions (model), slot, readWord (previous), position))
        model.changeOnDevice ({slotType, (uint8_t) other, positionId}, SimulatedCompactPopulation::word (to));

    // The moved slot's own position is queued too.
    model.changeOnDevice (address, model.getParameter (address));
}
} // namespace

std::vector<uint8_t> SimulatedCompactPopulation::nameBytes (const std::string& name)
{
    // Names over 31 bytes are cut.
    std::vector<uint8_t> bytes (31, 0);
    std::copy_n (name.begin(), std::min<size_t> (31, name.size()), bytes.begin());
    return bytes;
}

std::vector<uint8_t> SimulatedCompactPopulation::word (int32_t value)
{
    // word (-1) is four 0xFF bytes.
    const auto bits = (uint32_t) value;
    return {(uint8_t) bits, (uint8_t) (bits >> 8), (uint8_t) (bits >> 16), (uint8_t) (bits >> 24)};
}

void SimulatedCompactPopulation::nameSlot (SimulatedCompactDevice& device, int slot, const std::string& name)
{
    device.setParameter (slotType, (uint8_t) slot, 0, nameBytes (name));
}

void SimulatedCompactPopulation::populate (SimulatedCompactDevice& device, int usedSlots)
{
    device.setParameter (0, 0, 4, word (0));

    for (uint8_t id : {4, 6, 12})
        device.setParameter (5, 0, id, word (0));

    for (uint8_t instance = 0; instance < 3; ++instance)
    {
        // Band n's block is id 5 + n: bands 0 to 5 are type 8, bands 6 to 15 are type 11 at 100 ×
        // (n + 1), so band 9 is at 1000, and bands 16 to 19 alternate between 25 and 12800.
        for (int band = 0; band < 20; ++band)
        {
            const auto parametric = band < 6;
            const auto shelf = band >= 16;
            const auto type = (uint8_t) (parametric ? 8 : shelf ? (band % 2 == 0 ? 5 : 7) : 11);
            const auto frequency = (uint16_t) (shelf ? (band % 2 == 0 ? 25 : 12800) : 100 * (band + 1));
            device.setParameter (bandType, instance, (uint8_t) (5 + band),
                                 block (type, frequency, 0, shelf ? 182 : 512));
            // Band n's 24 zero coefficient bytes are id 29 + n.
            device.setParameter (bandType, instance, (uint8_t) (29 + band), std::vector<uint8_t> (24, 0));
        }

        for (uint8_t section = 0; section < 4; ++section)
            device.setParameter (bandType, instance, (uint8_t) (25 + section),
                                 block (section < 2 ? 11 : 14, 100, 0, section % 2 == 0 ? 139 : 334));

        for (uint8_t id : {53, 54, 55})
            device.setParameter (bandType, instance, id, word (0));
    }

    for (int slot = 0; slot < slots; ++slot)
    {
        const auto used = slot < usedSlots;
        // Each position starts as the slot index; slots below usedSlots are named and valid.
        device.setParameter (slotType, (uint8_t) slot, 0, nameBytes (used ? "SLOT " + std::to_string (slot) : ""));
        device.setParameter (slotType, (uint8_t) slot, 1, word (slot));
        device.setParameter (slotType, (uint8_t) slot, 2, word (0));
        device.setParameter (slotType, (uint8_t) slot, 3, word (used ? 1 : 0));
    }

    for (uint8_t id : {0, 2, 3})
        device.setParameter (managerType, 0, id, word (0));

    device.setParameter (managerType, 0, 4, word (1));
    // A command is carried out between the host's polls, as a device does: after the host has
    // sent it (and reset its ready flag), before the next read of the change queue. A move in the
    // list takes effect as the host writes the position.
    auto pending = std::make_shared<std::vector<SimulatedVendorModel::Command>>();
    // Both callbacks share one pending list through the shared pointer; the list is emptied after
    // each run, so each command runs once.
    device.setBehaviour ([pending] (SimulatedVendorModel&, const SimulatedVendorModel::Command& command)
                         { pending->push_back (command); },
                         [pending] (SimulatedVendorModel& model)
                         {
                             for (const auto& command : *pending)
                                 runCommand (model, command);

                             pending->clear();
                         },
                         moveSlot);
}
} // namespace corvane::test
