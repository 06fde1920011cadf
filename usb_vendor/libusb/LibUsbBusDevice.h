/*
 * Declares the libusb device wrapper. It overrides every UsbBusDevice operation, including
 * getPortNumbers, whose base form returns only the last port.
 */
#pragma once

#include "bus/UsbBusDevice.h"

#include <juce_core/juce_core.h>

namespace CorvaneDevices
{
/** One libusb device, referenced for the wrapper's lifetime. */
class LibUsbBusDevice final : public UsbBusDevice
{
public:
    /** Takes a reference to `device`. */
    explicit LibUsbBusDevice (libusb_device* device);
    ~LibUsbBusDevice() override;

    int getDeviceDescriptor (libusb_device_descriptor& descriptor) override;
    uint8_t getBusNumber() override;
    uint8_t getPortNumber() override;
    std::vector<uint8_t> getPortNumbers() override;
    uint8_t getDeviceAddress() override;
    int open (std::unique_ptr<UsbBusHandle>& handle) override;
    int getConfigDescriptor (uint8_t index, UsbBusConfiguration& configuration) override;
    int getActiveConfigDescriptor (UsbBusConfiguration& configuration) override;

private:
    // Non-copyable, so the destructor's single unreference balances the constructor's single
    // reference.
    libusb_device* device;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbBusDevice)
};
} // namespace CorvaneDevices
