// The flagship's stored speaker profiles, for scenarios of the profile commands:
//   profile-slot <locationHex> <slot> {"name": text, "position": n, "marker": n, "valid": n, "crc": n,
//                                      "memory": hex}
//     stores one slot (missing fields: empty name, position = slot, 0 otherwise) and reports its
//     controls on the change register, so the service reads the slot again. The first use on a
//     flagship gives it profile units that act on the profile operations (switch to a slot, new,
//     save, delete, duplicate, save to new, rename) as the device does: the slots change and the
//     reports follow, ending with a positive "operation done". "memory" is the slot's memory as
//     the export reads it.

#include "HostCommandTable.h"
#include "testing/uac/SimulatedProfileUnits.h"
#include "testing/uac/SimulatedUacProfiles.h"

#include <map>
#include <memory>

namespace corvane::test
{
namespace
{
constexpr int slotCount = 32;

/** The profile units of each flagship by location. The device's request handler owns them, so
    they go with the device; a device plugged again at the location gets new ones. */
std::map<juce::uint32, std::weak_ptr<SimulatedProfileUnits>>& unitsByLocation()
{
    static std::map<juce::uint32, std::weak_ptr<SimulatedProfileUnits>> units;
    return units;
}

std::shared_ptr<SimulatedProfileUnits> profileUnitsOf (const HostDevices::Plugged& device)
{
    if (device.family != HostDevices::Family::flagship)
        throw HostCommandError ("only a flagship has profile slots");

    auto& known = unitsByLocation()[device.location];

    if (auto units = known.lock())
        return units;

    auto units = std::make_shared<SimulatedProfileUnits> (*device.uac, SimulatedUacProfiles::flagshipProfileManagerUnit,
                                                          SimulatedUacProfiles::flagshipProfileSlotUnit);
    device.uac->setCustomHandler ([units] (UacLib::UsbRequest& request) { return units->handle (request); });
    known = units;
    return units;
}

std::vector<uint8_t> bytesOfHex (const juce::String& hex)
{
    if (!hex.containsOnly ("0123456789abcdefABCDEF") || hex.length() % 2 != 0)
        throw HostCommandError ("memory: an even number of hex digits");

    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (data, data + block.getSize());
}

const HostCommandTable::Registration profileSlot{
    {"profile-slot", "<locationHex> <slot> {\"name\", \"position\", \"marker\", \"valid\", \"crc\", \"memory\"}", 3, 3,
     [] (HostContext& context, const HostArguments& arguments)
     {
         const auto& device = context.pluggedAt (arguments.hex (0));
         const auto slot = (int) arguments.integer (1);
         const auto fields = arguments.json (2);

         if (slot < 0 || slot >= slotCount)
             throw HostCommandError ("slot " + juce::String (slot) + ": 0 to 31");

         if (!fields.isObject())
             throw HostCommandError ("the slot's fields are a JSON object");

         const auto units = profileUnitsOf (device);
         units->setSlot (slot, fields.getProperty ("name", "").toString(), (int) fields.getProperty ("position", slot),
                         (int) fields.getProperty ("marker", 0), (int) fields.getProperty ("valid", 0),
                         (int) (juce::int64) fields.getProperty ("crc", 0));
         units->setSlotMemory (slot, bytesOfHex (fields.getProperty ("memory", "").toString()));

         for (uint8_t selector : {6, 7, 8, 9})
             device.uac->queueChangeReport (SimulatedUacProfiles::flagshipProfileSlotUnit, selector, (uint16_t) slot);

         return HostReply::ok();
     }}};
} // namespace
} // namespace corvane::test
