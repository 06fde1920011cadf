/*
 * Keeps the plugged simulated devices by location and sends each one to its backend. UAC devices
 * (flagship, dax) are built from a profile and handed to the UsbDevices list, and Plugged keeps a
 * raw pointer to each. Compact devices are shared with the simulated USB bus. plug checks the
 * location against the family before storing an entry. unplug removes a device from its backend
 * before forgetting it. replug asks the bus to replug a compact device, or builds a new UAC device
 * from the stored family, product and release. Open faults set for an empty location wait in
 * pendingOpenFaults until plugUac uses them.
 */
#include "HostDevices.h"

#include "FlagshipFactoryState.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "testing/vendor/SimulatedCompactControls.h"
#include "testing/vendor/SimulatedCompactPopulation.h"

namespace corvane::test
{
namespace
{
// The order must match Family's enumerators, because familyNamed casts the index and nameOf
// indexes by the enum value.
const juce::StringArray familyNames{"flagship", "dax", "compact"};
} // namespace

HostDevices::HostDevices() = default;

HostDevices::~HostDevices() = default;

std::optional<HostDevices::Family> HostDevices::familyNamed (const juce::String& name)
{
    const auto index = familyNames.indexOf (name);

    if (index < 0)
        return std::nullopt;

    // The match is case-sensitive: "dax" gives index 1, which is Family::dax, and "Dax" gives
    // nothing.
    return (Family) index;
}

juce::String HostDevices::nameOf (Family family)
{
    return familyNames[(int) family];
}

juce::Result HostDevices::plug (Family family, juce::uint16 productId, juce::uint16 releaseNumber,
                                juce::uint32 location)
{
    // This check runs before any backend is touched, so a taken location leaves everything
    // unchanged.
    if (plugged.count (location) > 0)
        return juce::Result::fail ("a device is plugged at " + juce::String::toHexString ((int) location));

    Plugged device;
    device.family = family;
    device.location = location;
    device.productId = productId;
    device.releaseNumber = releaseNumber;

    if (family == Family::compact)
    {
        // A compact device's location is its place on the bus: bus << 8 | port, neither zero.
        const auto busNumber = (uint8_t) (location >> 8);
        const auto port = (uint8_t) (location & 0xFF);

        // For example 0x0203 is bus 2, port 3. A value over 0xFFFF is rejected because the uint8
        // casts would drop its high bits.
        if (location > 0xFFFF || busNumber == 0 || port == 0)
            return juce::Result::fail ("a compact device's location is bus << 8 | port (e.g. 205)");

        device.compact = std::make_shared<SimulatedCompactDevice> (0x6B3E, productId, releaseNumber);
        // One named profile, active, as the flagship has.
        SimulatedCompactPopulation::populate (*device.compact, 1);
        SimulatedCompactPopulation::nameSlot (*device.compact, 0, "DEFAULT");
        SimulatedCompactControls::addDefaults (*device.compact);
        bus->plug (device.compact, busNumber, port);
    }
    else if (const auto result = plugUac (device); result.failed())
    {
        return result;
    }

    // The entry is stored only after the backend accepted the device, so a failed plug leaves no
    // entry.
    plugged.emplace (location, std::move (device));
    return juce::Result::ok();
}

juce::Result HostDevices::plugUac (Plugged& device)
{
    if (device.location == 0)
        return juce::Result::fail ("a UAC device's location is not 0");

    auto description = device.family == Family::flagship ? SimulatedUacProfiles::flagship()
                                                         : SimulatedUacProfiles::dax (device.productId);
    description.productId = device.productId;
    description.releaseNumber = device.releaseNumber;
    description.locationId = device.location;
    auto simulated = std::make_unique<SimulatedUacDevice> (description);

    if (device.family == Family::flagship)
        FlagshipFactoryState::apply (*simulated);

    // A waiting fault is used once, by the first UAC device plugged at its location, and then
    // erased.
    if (const auto fault = pendingOpenFaults.find (device.location); fault != pendingOpenFaults.end())
    {
        simulated->failOpen (fault->second.first, fault->second.second);
        pendingOpenFaults.erase (fault);
    }

    // The raw pointer is taken before ownership moves into the device list.
    device.uac = simulated.get();
    usbDevices.addDevice (std::move (simulated));
    return juce::Result::ok();
}

juce::Result HostDevices::unplug (juce::uint32 location)
{
    auto* device = find (location);

    if (device == nullptr)
        return juce::Result::fail ("nothing is plugged at " + juce::String::toHexString ((int) location));

    // A device with no compact simulation is taken to have a UAC one.
    if (device->compact != nullptr)
    {
        bus->unplug (device->compact);
    }
    else
    {
        // Gone first, as a device pulled out is, then reported removed.
        device->uac->unplug();
        usbDevices.removeDevice (device->uac->getFacade());
    }

    // Erasing the entry invalidates `device`, so this comes after its last use.
    plugged.erase (location);
    return juce::Result::ok();
}

juce::Result HostDevices::replug (juce::uint32 location)
{
    auto* device = find (location);

    if (device == nullptr)
        return juce::Result::fail ("nothing is plugged at " + juce::String::toHexString ((int) location));

    if (device->compact != nullptr)
    {
        bus->replug (device->compact);
        return juce::Result::ok();
    }

    // A copy is needed because unplug erases the entry `device` points to. The UAC device is then
    // rebuilt, and a flagship gets its factory state again.
    const auto copy = *device;

    if (const auto result = unplug (location); result.failed())
        return result;

    return plug (copy.family, copy.productId, copy.releaseNumber, copy.location);
}

juce::Result HostDevices::failOpens (juce::uint32 location, int count, UacLib::ReturnStatus status)
{
    auto* device = find (location);

    if (device == nullptr)
    {
        // Replaces any fault already waiting at this location. Only plugUac uses waiting faults,
        // so one set where a compact device is later plugged stays waiting.
        pendingOpenFaults[location] = {count, status};
        return juce::Result::ok();
    }

    if (device->uac == nullptr)
        return juce::Result::fail ("open faults are for USB Audio Class devices");

    device->uac->failOpen (count, status);
    return juce::Result::ok();
}

HostDevices::Plugged* HostDevices::find (juce::uint32 location)
{
    const auto found = plugged.find (location);
    // The pointer stays valid until that location's entry is erased.
    return found != plugged.end() ? &found->second : nullptr;
}
} // namespace corvane::test
