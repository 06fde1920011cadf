/*
 * Adapts a vendor-layer device to the USB device interface. It forwards close and the identity
 * reads to that device, and answers with fixed values when there is none.
 */
#include "Device/USB/Common/CorvaneDeviceInterface.h"

// The vendor layer's headers sit at the root of its include folder.
#include <Device.h>

CorvaneDeviceInterface::CorvaneDeviceInterface (juce::String deviceName, juce::String minimumVersion,
                                                CorvaneDevices::Device* vendorDevice)
    : UsbDeviceInterface (std::move (deviceName), std::move (minimumVersion))
    , device (vendorDevice)
{
}

void CorvaneDeviceInterface::close()
{
    if (device != nullptr)
        device->close();
}

uint16_t CorvaneDeviceInterface::getDeviceReleaseNumber() const
{
    return device != nullptr ? device->getVersionNumber() : 0;
}

uint32_t CorvaneDeviceInterface::getVidPid() const
{
    if (device == nullptr)
        return 0xFFFFFFFF;

    const auto id = device->getId();
    // Swaps the 16-bit halves, so an id of 0x12345678 becomes 0x56781234.
    return (id & 0xFFFF) << 16 | id >> 16;
}
