/*
 * Declares the session type that the vendor layer drives in place of a libusb context, holding the
 * simulated bus shared.
 */
#pragma once

#include "bus/UsbBus.h"

#include <functional>
#include <memory>
#include <mutex>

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
    int registerHotplug (std::function<void()> onEvent) override;
    void deregisterHotplug() override;
    void handleEvents (int timeoutMs) override;

private:
    std::shared_ptr<SimulatedUsbBus> bus;
    // Set by a successful init; it gates getDeviceList and decides whether exit ends the bus
    // session.
    bool started = false;
    std::mutex hotplugMutex;
    std::function<void()> onHotplugEvent;
    // The last bus event value handled, which handleEvents compares against to see new activity.
    int seenBusEvents = 0;
};
} // namespace corvane::test
