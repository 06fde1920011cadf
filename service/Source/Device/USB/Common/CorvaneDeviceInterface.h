#pragma once

#include "Device/USB/Common/UsbDeviceInterface.h"

namespace CorvaneDevices
{
class Device;
}

/** A device interface over a device of the libusb vendor-request layer (device type 1). The
    layer owns the device; the pointer may be null, which makes close() do nothing and the identity
    read as release 0 and id 0xFFFFFFFF.
*/
class CorvaneDeviceInterface : public UsbDeviceInterface
{
public:
    CorvaneDeviceInterface (juce::String name, juce::String minimumFirmwareVersion, CorvaneDevices::Device* device);

    void close() override;
    uint16_t getDeviceReleaseNumber() const override;

    /** vendor id << 16 | product id; the layer's id holds them the other way round. */
    uint32_t getVidPid() const override;
    int getDeviceType() const override { return 1; }

protected:
    CorvaneDevices::Device* const device;
};
