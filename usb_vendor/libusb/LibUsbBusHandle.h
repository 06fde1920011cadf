/*
 * Declares the owning libusb handle wrapper. It overrides all ten UsbBusHandle operations,
 * including attachKernelDriver, whose base form only answers LIBUSB_ERROR_NOT_SUPPORTED.
 */
#pragma once

#include "bus/UsbBusHandle.h"

#include <juce_core/juce_core.h>
#include <libusb.h>

namespace CorvaneDevices
{
/** An open libusb device handle; closed when the wrapper is destroyed. */
class LibUsbBusHandle final : public UsbBusHandle
{
public:
    /** Takes ownership of an open handle. */
    explicit LibUsbBusHandle (libusb_device_handle* handle);
    ~LibUsbBusHandle() override;

    int getStringDescriptorAscii (uint8_t index, unsigned char* data, int length) override;
    int setAutoDetachKernelDriver (bool enable) override;
    int getConfiguration (int& configurationValue) override;
    int setConfiguration (int configurationValue) override;
    int kernelDriverActive (int interfaceNumber) override;
    int detachKernelDriver (int interfaceNumber) override;
    int attachKernelDriver (int interfaceNumber) override;
    int claimInterface (int interfaceNumber) override;
    int releaseInterface (int interfaceNumber) override;
    int controlTransfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned char* data,
                         uint16_t length, unsigned int timeoutMs) override;

private:
    // Never null, as the constructor asserts, and closed once by the destructor. Copying is
    // disabled so that no second wrapper closes it too.
    libusb_device_handle* handle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbBusHandle)
};
} // namespace CorvaneDevices
