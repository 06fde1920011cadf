/*
 * Adapts one libusb_device to UsbBusDevice. The constructor takes a reference and the destructor
 * drops it, so the wrapper stays usable after the list it came from has been freed. Queries
 * forward straight to libusb. open wraps a new handle in LibUsbBusHandle. The two configuration
 * readers copy libusb's descriptor into a UsbBusConfiguration through takeLayout, which then frees
 * it.
 */
#include "libusb/LibUsbBusDevice.h"

#include "libusb/LibUsbBusHandle.h"

#include <algorithm>

namespace CorvaneDevices
{
namespace
{
/** Copies what the layer needs out of a libusb configuration descriptor and frees it. */
UsbBusConfiguration takeLayout (libusb_config_descriptor* descriptor)
{
    UsbBusConfiguration configuration;
    configuration.configurationValue = descriptor->bConfigurationValue;
    configuration.numInterfaces = descriptor->bNumInterfaces;

    // With a null interface array, numInterfaces is still copied but interfaces stays empty.
    if (descriptor->interface != nullptr)
    {
        for (int i = 0; i < descriptor->bNumInterfaces; ++i)
        {
            const auto& interface = descriptor->interface[i];
            std::vector<UsbBusAltSetting> settings;

            // A null altsetting array gives that interface an empty list. The list is still
            // pushed, so the position in interfaces stays the interface index.
            for (int a = 0; a < interface.num_altsetting && interface.altsetting != nullptr; ++a)
            {
                const auto& setting = interface.altsetting[a];
                settings.push_back ({setting.bInterfaceNumber, setting.bAlternateSetting, setting.bInterfaceClass,
                                     setting.bInterfaceSubClass});
            }

            configuration.interfaces.push_back (std::move (settings));
        }
    }

    // Freed here, once every needed field has been copied. Callers must not use the descriptor
    // after this call.
    libusb_free_config_descriptor (descriptor);
    return configuration;
}
} // namespace

LibUsbBusDevice::LibUsbBusDevice (libusb_device* d)
    : device (libusb_ref_device (d))
{
}

LibUsbBusDevice::~LibUsbBusDevice()
{
    libusb_unref_device (device);
}

int LibUsbBusDevice::getDeviceDescriptor (libusb_device_descriptor& descriptor)
{
    return libusb_get_device_descriptor (device, &descriptor);
}

uint8_t LibUsbBusDevice::getBusNumber()
{
    return libusb_get_bus_number (device);
}

uint8_t LibUsbBusDevice::getPortNumber()
{
    return libusb_get_port_number (device);
}

std::vector<uint8_t> LibUsbBusDevice::getPortNumbers()
{
    // USB allows seven tiers of hubs below the root.
    uint8_t ports[7]{};
    const auto depth = libusb_get_port_numbers (device, ports, (int) sizeof (ports));
    // libusb returns the depth or a negative error. A depth of 2 keeps ports[0] and ports[1]; an
    // error is clamped to 0 and gives an empty list.
    return std::vector<uint8_t> (ports, ports + std::max (0, depth));
}

uint8_t LibUsbBusDevice::getDeviceAddress()
{
    return libusb_get_device_address (device);
}

int LibUsbBusDevice::open (std::unique_ptr<UsbBusHandle>& handle)
{
    libusb_device_handle* raw = nullptr;
    const auto result = libusb_open (device, &raw);

    if (result == LIBUSB_SUCCESS)
        handle = std::make_unique<LibUsbBusHandle> (raw);

    return result;
}

int LibUsbBusDevice::getConfigDescriptor (uint8_t index, UsbBusConfiguration& configuration)
{
    libusb_config_descriptor* descriptor = nullptr;
    const auto result = libusb_get_config_descriptor (device, index, &descriptor);

    if (result == LIBUSB_SUCCESS)
        configuration = takeLayout (descriptor);

    return result;
}

int LibUsbBusDevice::getActiveConfigDescriptor (UsbBusConfiguration& configuration)
{
    libusb_config_descriptor* descriptor = nullptr;
    const auto result = libusb_get_active_config_descriptor (device, &descriptor);

    if (result == LIBUSB_SUCCESS)
        configuration = takeLayout (descriptor);

    return result;
}
} // namespace CorvaneDevices
