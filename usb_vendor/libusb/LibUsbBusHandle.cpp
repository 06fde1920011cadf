/*
 * Forwards each UsbBusHandle operation to the libusb call of the same name on the owned handle. It
 * returns libusb's result unchanged, so callers see 0, a count or a negative LIBUSB_ERROR_* code.
 * The destructor closes the handle, so this wrapper must be its only closer.
 */
#include "libusb/LibUsbBusHandle.h"

namespace CorvaneDevices
{
LibUsbBusHandle::LibUsbBusHandle (libusb_device_handle* h)
    : handle (h)
{
    // LibUsbBusDevice::open builds a wrapper only after libusb_open has succeeded, so null here
    // means a caller outside that path.
    jassert (handle != nullptr);
}

LibUsbBusHandle::~LibUsbBusHandle()
{
    libusb_close (handle);
}

int LibUsbBusHandle::getStringDescriptorAscii (uint8_t index, unsigned char* data, int length)
{
    return libusb_get_string_descriptor_ascii (handle, index, data, length);
}

int LibUsbBusHandle::setAutoDetachKernelDriver (bool enable)
{
    // The bool becomes libusb's 0 or 1 flag.
    return libusb_set_auto_detach_kernel_driver (handle, enable ? 1 : 0);
}

int LibUsbBusHandle::getConfiguration (int& configurationValue)
{
    return libusb_get_configuration (handle, &configurationValue);
}

int LibUsbBusHandle::setConfiguration (int configurationValue)
{
    return libusb_set_configuration (handle, configurationValue);
}

int LibUsbBusHandle::kernelDriverActive (int interfaceNumber)
{
    return libusb_kernel_driver_active (handle, interfaceNumber);
}

int LibUsbBusHandle::detachKernelDriver (int interfaceNumber)
{
    return libusb_detach_kernel_driver (handle, interfaceNumber);
}

int LibUsbBusHandle::attachKernelDriver (int interfaceNumber)
{
    // This replaces the base form, which answers LIBUSB_ERROR_NOT_SUPPORTED without asking libusb.
    return libusb_attach_kernel_driver (handle, interfaceNumber);
}

int LibUsbBusHandle::claimInterface (int interfaceNumber)
{
    return libusb_claim_interface (handle, interfaceNumber);
}

int LibUsbBusHandle::releaseInterface (int interfaceNumber)
{
    return libusb_release_interface (handle, interfaceNumber);
}

int LibUsbBusHandle::controlTransfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                      unsigned char* data, uint16_t length, unsigned int timeoutMs)
{
    // requestType carries direction and recipient; data must have room for length bytes, and the
    // result is the byte count or an error.
    return libusb_control_transfer (handle, requestType, request, value, index, data, length, timeoutMs);
}
} // namespace CorvaneDevices
