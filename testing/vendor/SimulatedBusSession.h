#pragma once

#include "bus/UsbBus.h"

#include <memory>

namespace corvane::test
{
class SimulatedUsbBus;

/** The vendor layer's view of a SimulatedUsbBus: one session, like a libusb context. */
class SimulatedBusSession final : public CorvaneDevices::UsbBus
{
public:
    explicit SimulatedBusSession (std::shared_ptr<SimulatedUsbBus> bus);
    ~SimulatedBusSession() override;

    int init() override;
    void exit() override;
    int getDeviceList (std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>>& devices) override;
    bool canDetachKernelDriver() override { return true; }

private:
    std::shared_ptr<SimulatedUsbBus> bus;
    bool started = false;
};
} // namespace corvane::test
