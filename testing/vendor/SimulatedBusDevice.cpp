/*
 * Wraps a shared simulated device as a bus device and copies its bus, port, address and
 * enumeration at construction, so a later replug leaves this listing unchanged. Opening passes
 * that enumeration on to the new handle.
 */
#include "testing/vendor/SimulatedBusDevice.h"

#include "testing/vendor/SimulatedBusHandle.h"

namespace corvane::test
{
SimulatedBusDevice::SimulatedBusDevice (std::shared_ptr<SimulatedCompactDevice> d)
    : device (std::move (d))
    , bus (device->getBusNumber())
    , port (device->getPortNumber())
    , address (device->getAddress())
    , enumeration (device->getEnumeration())
{
}

int SimulatedBusDevice::getDeviceDescriptor (libusb_device_descriptor& descriptor)
{
    return device->readDeviceDescriptor (descriptor);
}

int SimulatedBusDevice::open (std::unique_ptr<CorvaneDevices::UsbBusHandle>& handle)
{
    const auto result = device->openHandle (enumeration);

    // The handle is created only on success, so a failed open leaves the caller's pointer as it
    // was.
    if (result == LIBUSB_SUCCESS)
        handle = std::make_unique<SimulatedBusHandle> (device, enumeration);

    return result;
}

int SimulatedBusDevice::getConfigDescriptor (uint8_t index, CorvaneDevices::UsbBusConfiguration& configuration)
{
    return index == 0 ? device->readConfiguration (false, configuration) : LIBUSB_ERROR_NOT_FOUND;
}

int SimulatedBusDevice::getActiveConfigDescriptor (CorvaneDevices::UsbBusConfiguration& configuration)
{
    return device->readConfiguration (true, configuration);
}
} // namespace corvane::test
