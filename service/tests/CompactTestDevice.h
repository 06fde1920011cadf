#pragma once

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "testing/vendor/DeviceReportRecorder.h"
#include "testing/vendor/SimulatedCompactPopulation.h"
#include "testing/vendor/SimulatedUsbBus.h"

#include <Device.h>
#include <UsbDeviceManager.h>

#include <gtest/gtest.h>

namespace corvane::test
{
/** A populated simulated compact device, open through the real vendor layer, with a controls
    manager that records its error calls and a change poller that tests drain by hand. */
struct CompactTestDevice
{
    CompactTestDevice()
    {
        SimulatedCompactPopulation::populate (*simulated);
        bus->plug (simulated, 2, 5);
        layer = std::make_unique<CorvaneDevices::UsbDeviceManager> (
            bus->createSession(), std::vector<CorvaneDevices::VidPid>{{0x6B3E, 0x0013}}, reports.addedCallback(),
            reports.removedCallback(), std::chrono::milliseconds (5));

        if (reports.getAdded().size() == 1)
            device = reports.getAdded().front();

        if (device != nullptr && device->open() != 0)
            device = nullptr;

        controls = std::make_unique<CorvaneDeviceControlsManager> (
            device, [this] (CorvaneDevices::Device*, const std::exception& e) { errors.add (e.what()); });
        synchroniser = std::make_unique<CorvaneDeviceSynchroniser> (controls.get());
    }

    ~CompactTestDevice()
    {
        synchroniser.reset();
        controls.reset();
        layer.reset();
    }

    /** Runs the poller until the device has no more changes (a first drain also lets the device
        carry out the commands it received). */
    void drain()
    {
        synchroniser->fetchUpdatedParameters();

        for (int i = 0; i < 100 && simulated->getPendingChangeCount() > 0; ++i)
            synchroniser->fetchUpdatedParameters();
    }

    /** The parameter writes (vendor OUT request 1) to (type, instance, id), oldest first. */
    std::vector<std::vector<uint8_t>> writes (uint8_t type, uint8_t instance, uint8_t id) const
    {
        std::vector<std::vector<uint8_t>> found;

        for (const auto& r : simulated->getJournal())
            if (r.requestType == 0x41 && r.request == 1 && r.value == (uint16_t) (id << 8 | instance) &&
                (r.index >> 8) == type)
                found.push_back (r.data);

        return found;
    }

    /** The number of parameter writes so far. */
    size_t countWrites() const
    {
        size_t count = 0;

        for (const auto& r : simulated->getJournal())
            count += r.requestType == 0x41 && r.request == 1 ? 1 : 0;

        return count;
    }

    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::shared_ptr<SimulatedCompactDevice> simulated = std::make_shared<SimulatedCompactDevice>();
    DeviceReportRecorder reports;
    std::unique_ptr<CorvaneDevices::UsbDeviceManager> layer;
    CorvaneDevices::Device* device = nullptr;
    std::unique_ptr<CorvaneDeviceControlsManager> controls;
    std::unique_ptr<CorvaneDeviceSynchroniser> synchroniser;
    juce::StringArray errors;
};
} // namespace corvane::test
