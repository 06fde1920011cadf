#pragma once

#include "testing/vendor/DeviceReportRecorder.h"
#include "testing/vendor/SimulatedCompactControls.h"
#include "testing/vendor/SimulatedUsbBus.h"

#include <Device.h>
#include <UsbDeviceManager.h>

#include <gtest/gtest.h>

namespace corvane::test
{
/** A simulated compact device with its control defaults, plugged into a simulated bus and opened
    through the real vendor layer. */
struct OpenCompactDevice
{
    explicit OpenCompactDevice (
        std::shared_ptr<SimulatedCompactDevice> simulatedDevice = std::make_shared<SimulatedCompactDevice>())
        : simulated (std::move (simulatedDevice))
    {
        SimulatedCompactControls::addDefaults (*simulated);
    }

    /** Plugs the device in and opens it; the test's own setup may change the device first. */
    void open()
    {
        bus->plug (simulated, 2, 5);
        layer = std::make_unique<CorvaneDevices::UsbDeviceManager> (
            bus->createSession(), std::vector<CorvaneDevices::VidPid>{{0x6B3E, 0x0013}}, reports.addedCallback(),
            reports.removedCallback(), std::chrono::milliseconds (5));
        ASSERT_EQ (reports.getAdded().size(), 1u);
        device = reports.getAdded().front();
        ASSERT_EQ (device->open(), 0);
    }

    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::shared_ptr<SimulatedCompactDevice> simulated;
    DeviceReportRecorder reports;
    std::unique_ptr<CorvaneDevices::UsbDeviceManager> layer;
    CorvaneDevices::Device* device = nullptr;
};
} // namespace corvane::test
