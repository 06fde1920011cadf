#pragma once

#include <cstdint>
#include <tuple>

namespace CorvaneDevices
{
/** Where a device sits on the bus, the key of the layer's device map: ordered by bus, then port. */
struct usbDeviceUid
{
    uint8_t bus = 0;
    uint8_t port = 0;

    /** The key as one number, bus << 8 | port, the form the device service uses as the uid. */
    uint32_t toNumber() const noexcept { return (uint32_t) bus << 8 | port; }

    bool operator<(const usbDeviceUid& other) const noexcept
    {
        return std::tie (bus, port) < std::tie (other.bus, other.port);
    }

    bool operator== (const usbDeviceUid& other) const noexcept { return bus == other.bus && port == other.port; }
};
} // namespace CorvaneDevices
