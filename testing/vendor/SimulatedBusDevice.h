#pragma once

#include "bus/UsbBusDevice.h"
#include "testing/vendor/SimulatedCompactDevice.h"

#include <memory>

namespace corvane::test
{
/** One listing of a simulated device: like a libusb device, it belongs to the enumeration it was
    listed in, and a handle it opens dies when the device is unplugged. */
class SimulatedBusDevice final : public CorvaneDevices::UsbBusDevice
{
public:
    explicit SimulatedBusDevice (std::shared_ptr<SimulatedCompactDevice> device);

    int getDeviceDescriptor (libusb_device_descriptor& descriptor) override;
    uint8_t getBusNumber() override { return bus; }
    uint8_t getPortNumber() override { return port; }
    uint8_t getDeviceAddress() override { return address; }
    int open (std::unique_ptr<CorvaneDevices::UsbBusHandle>& handle) override;
    int getConfigDescriptor (uint8_t index, CorvaneDevices::UsbBusConfiguration& configuration) override;
    int getActiveConfigDescriptor (CorvaneDevices::UsbBusConfiguration& configuration) override;

private:
    std::shared_ptr<SimulatedCompactDevice> device;
    uint8_t bus;
    uint8_t port;
    uint8_t address;
    int enumeration;
};
} // namespace corvane::test
