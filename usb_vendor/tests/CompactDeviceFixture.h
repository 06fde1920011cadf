#pragma once

#include "UsbDeviceManager.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/vendor/DeviceReportRecorder.h"
#include "testing/vendor/SimulatedUsbBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

/** A simulated compact device at bus 2, port 5, and the vendor layer scanning a simulated bus
    every few milliseconds. */
class CompactDeviceTest : public ::testing::Test
{
protected:
    static constexpr CorvaneDevices::VidPid compactDevice{0x6B3E, 0x0013};

    std::shared_ptr<corvane::test::SimulatedUsbBus> bus = corvane::test::SimulatedUsbBus::create();
    std::shared_ptr<corvane::test::SimulatedCompactDevice> device =
        std::make_shared<corvane::test::SimulatedCompactDevice>();
    corvane::test::DeviceReportRecorder reports;
    corvane::test::LogCapture log;
    std::unique_ptr<CorvaneDevices::UsbDeviceManager> layer;

    void startLayer (std::vector<CorvaneDevices::VidPid> filter = {compactDevice})
    {
        layer = std::make_unique<CorvaneDevices::UsbDeviceManager> (bus->createSession(), std::move (filter),
                                                                    reports.addedCallback(), reports.removedCallback(),
                                                                    std::chrono::milliseconds (5));
    }

    /** Plugs the device in, starts the layer and opens the device it reports. */
    CorvaneDevices::Device* startWithOpenDevice()
    {
        bus->plug (device, 2, 5);
        startLayer();

        if (reports.getAdded().size() != 1)
            return nullptr;

        auto* found = reports.getAdded().front();
        return found->open() == 0 ? found : nullptr;
    }

    static bool waitFor (const std::function<bool()>& condition) { return corvane::test::pumpUntil (condition); }

    /** Waits until the layer has listed the bus `count` more times, so that whatever those scans
        would report has been reported. */
    bool waitForScans (int count)
    {
        const auto target = bus->getListingCount() + count;
        return waitFor ([this, target] { return bus->getListingCount() >= target; });
    }
};
