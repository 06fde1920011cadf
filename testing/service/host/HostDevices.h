#pragma once

#include "testing/uac/SimulatedUacDevice.h"
#include "testing/vendor/SimulatedUsbBus.h"
#include "usb/UsbDevices.h"

#include <map>
#include <memory>

namespace corvane::test
{
/** The simulated devices the host's service sees, by location: USB Audio Class devices (the
    flagship and `Dax` profiles) in a device list of the host's own, compact devices on a
    simulated USB bus. A device's location is its UAC location id, or bus << 8 | port for a
    compact device; either way its published uid is the location in decimal. Message thread. */
class HostDevices
{
public:
    enum class Family
    {
        flagship,
        dax,
        compact
    };

    /** One plugged device: what it was plugged as and the simulation behind it. */
    struct Plugged
    {
        Family family = Family::flagship;
        juce::uint32 location = 0;
        juce::uint16 productId = 0;
        juce::uint16 releaseNumber = 0;

        /** The simulation (one of the two, by family). */
        SimulatedUacDevice* uac = nullptr;
        std::shared_ptr<SimulatedCompactDevice> compact;

        /** The uid the service publishes the device under. */
        juce::String getUid() const { return juce::String (location); }
    };

    HostDevices();
    ~HostDevices();

    /** The family named "flagship", "dax" or "compact"; nothing for another name. */
    static std::optional<Family> familyNamed (const juce::String& name);
    static juce::String nameOf (Family family);

    /** Plugs a new device in; fails when the location is taken or does not suit the family. */
    juce::Result plug (Family family, juce::uint16 productId, juce::uint16 releaseNumber, juce::uint32 location);

    /** Unplugs the device at `location`: its requests fail from now on and it leaves the bus. */
    juce::Result unplug (juce::uint32 location);

    /** Unplugs the device at `location` and plugs a fresh one of the same kind in at once. */
    juce::Result replug (juce::uint32 location);

    /** Fails the next `count` opens of the UAC device at `location` with `status`; when nothing
        is plugged there, of the next UAC device plugged there (so the fault is in place before
        the service's first open). */
    juce::Result failOpens (juce::uint32 location, int count, UacLib::ReturnStatus status);

    /** The device at `location`, or null. */
    Plugged* find (juce::uint32 location);

    /** Every plugged device, by location. */
    const std::map<juce::uint32, Plugged>& getPlugged() const noexcept { return plugged; }

    /** The device list the service's UAC side follows. */
    UacLib::UsbDevices& getUsbDevices() noexcept { return usbDevices; }

    /** The bus the service's vendor layer scans. */
    const std::shared_ptr<SimulatedUsbBus>& getBus() const noexcept { return bus; }

private:
    juce::Result plugUac (Plugged& device);

    UacLib::UsbDevices usbDevices{nullptr};
    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::map<juce::uint32, Plugged> plugged;

    /** Open faults waiting for a UAC device at their location: count and status. */
    std::map<juce::uint32, std::pair<int, UacLib::ReturnStatus>> pendingOpenFaults;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostDevices)
};
} // namespace corvane::test
