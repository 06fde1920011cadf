#include "libusb/LibUsbBus.h"

#include "libusb/LibUsbBusDevice.h"

namespace CorvaneDevices
{
LibUsbBus::~LibUsbBus()
{
    exit();
}

int LibUsbBus::init()
{
    jassert (context == nullptr);
    return libusb_init (&context);
}

void LibUsbBus::exit()
{
    if (context != nullptr)
    {
        libusb_exit (context);
        context = nullptr;
    }
}

int LibUsbBus::getDeviceList (std::vector<std::unique_ptr<UsbBusDevice>>& devices)
{
    devices.clear();

    if (context == nullptr)
        return LIBUSB_ERROR_OTHER;

    libusb_device** list = nullptr;
    const auto count = libusb_get_device_list (context, &list);

    if (count < 0)
        return (int) count;

    // Each wrapper takes its own reference, so freeing the list with unreferencing is safe.
    for (ssize_t i = 0; i < count; ++i)
        devices.push_back (std::make_unique<LibUsbBusDevice> (list[i]));

    libusb_free_device_list (list, 1);
    return (int) count;
}

bool LibUsbBus::canDetachKernelDriver()
{
    return libusb_has_capability (LIBUSB_CAP_SUPPORTS_DETACH_KERNEL_DRIVER) != 0;
}
} // namespace CorvaneDevices
