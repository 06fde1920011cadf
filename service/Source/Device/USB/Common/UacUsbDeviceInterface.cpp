/*
 * Passes close and identity queries to a UAC-layer USB device, with fixed fallbacks when the
 * handle is null.
 */
#include "Device/USB/Common/UacUsbDeviceInterface.h"

#include "usb/UsbDevice.h"

UacUsbDeviceInterface::UacUsbDeviceInterface (juce::String deviceName, juce::String minimumVersion,
                                              UacLib::UsbDevice* usbDevice)
    : UsbDeviceInterface (std::move (deviceName), std::move (minimumVersion))
    , device (usbDevice)
{
}

void UacUsbDeviceInterface::close()
{
    if (device != nullptr)
        device->close();
}

uint16_t UacUsbDeviceInterface::getDeviceReleaseNumber() const
{
    return device != nullptr ? device->getDeviceReleaseNumber() : 0;
}

uint32_t UacUsbDeviceInterface::getVidPid() const
{
    if (device == nullptr)
        return 0xFFFFFFFF;

    // The vendor id fills the high half, so vid 0x6B3E and pid 0x0013 give 0x6B3E0013.
    return (uint32_t) device->getVid() << 16 | device->getPid();
}
