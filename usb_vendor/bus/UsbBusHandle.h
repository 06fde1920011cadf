#pragma once

#include <cstdint>

namespace CorvaneDevices
{
/** An open handle to one device on the bus; destroying it closes the device.

    The operations mirror the libusb calls of the same names and return libusb's results: 0 or a
    count on success, a negative LIBUSB_ERROR_* code on failure. */
class UsbBusHandle
{
public:
    virtual ~UsbBusHandle() = default;

    /** Reads string descriptor `index` as ASCII into `data`; the length read or an error. */
    virtual int getStringDescriptorAscii (uint8_t index, unsigned char* data, int length) = 0;

    /** Lets the platform detach and re-attach kernel drivers around claims on its own. */
    virtual int setAutoDetachKernelDriver (bool enable) = 0;

    /** The bConfigurationValue of the active configuration (0 while unconfigured). */
    virtual int getConfiguration (int& configurationValue) = 0;

    /** Selects a configuration by its bConfigurationValue. */
    virtual int setConfiguration (int configurationValue) = 0;

    /** 1 when a kernel driver is bound to the interface, 0 when none, or an error. */
    virtual int kernelDriverActive (int interfaceNumber) = 0;

    /** Detaches the kernel driver bound to the interface. */
    virtual int detachKernelDriver (int interfaceNumber) = 0;

    /** Binds the kernel driver to the interface again after a detach. */
    virtual int attachKernelDriver (int interfaceNumber);

    /** Claims the interface for this handle. */
    virtual int claimInterface (int interfaceNumber) = 0;

    /** Releases an interface claimed before. */
    virtual int releaseInterface (int interfaceNumber) = 0;

    /** One synchronous control transfer; the bytes transferred or an error. */
    virtual int controlTransfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                 unsigned char* data, uint16_t length, unsigned int timeoutMs) = 0;
};
} // namespace CorvaneDevices
