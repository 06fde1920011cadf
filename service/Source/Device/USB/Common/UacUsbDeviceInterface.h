#pragma once

#include "Device/USB/Common/UsbDeviceInterface.h"

namespace UacLib
{
class UsbDevice;
}

/** A device interface over a USB Audio Class 2 device of the UAC layer (device type 0). The
    device list owns the device; the handle may be null, which makes close() do nothing and the
    identity read as release 0 and ids 0xFFFFFFFF.
*/
class UacUsbDeviceInterface : public UsbDeviceInterface
{
public:
    UacUsbDeviceInterface (juce::String name, juce::String minimumFirmwareVersion, UacLib::UsbDevice* device);

    void close() override;
    uint16_t getDeviceReleaseNumber() const override;
    uint32_t getVidPid() const override;
    int getDeviceType() const override { return 0; }

protected:
    UacLib::UsbDevice* const device;
};
