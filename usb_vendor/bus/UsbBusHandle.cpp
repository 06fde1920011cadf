#include "bus/UsbBusHandle.h"

#include <libusb.h>

namespace CorvaneDevices
{
int UsbBusHandle::attachKernelDriver (int)
{
    // As libusb answers on platforms that cannot re-attach drivers.
    return LIBUSB_ERROR_NOT_SUPPORTED;
}
} // namespace CorvaneDevices
