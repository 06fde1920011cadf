#include "CompactDeviceFixture.h"
#include "DeviceException.h"
#include "UsbDeviceManager.h"
#include "libusb/LibUsbBus.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>

// These run against the machine's real libusb. A build machine has no USB devices, or none of
// the maker's: the layer must start, scan and stop there without error.

TEST (LibUsbBus, ListsTheMachinesDevices)
{
    CorvaneDevices::LibUsbBus bus;
    ASSERT_EQ (bus.init(), LIBUSB_SUCCESS);

    std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>> devices;
    EXPECT_GE (bus.getDeviceList (devices), 0);

    for (auto& device : devices)
    {
        libusb_device_descriptor descriptor{};
        EXPECT_EQ (device->getDeviceDescriptor (descriptor), LIBUSB_SUCCESS);
    }

    devices.clear();
    bus.exit();
}

TEST (LibUsbVendorLayer, StartsScansAndStopsOnThisMachine)
{
    std::atomic<int> added{0};
    std::atomic<int> removed{0};
    corvane::test::LogCapture scanLog;

    {
        CorvaneDevices::UsbDeviceManager layer (
            {{0x6B3E, 0x0013}}, [&added] (CorvaneDevices::Device*) { ++added; },
            [&removed] (CorvaneDevices::Device*) { ++removed; });

        EXPECT_EQ (layer.getDeviceUid (nullptr), 0xFFFFFFFFu);

        // Let at least one more scan of the real bus run.
        corvane::test::pumpFor (1500);
    }

    EXPECT_EQ (added, 0);
    EXPECT_EQ (removed, 0);
    EXPECT_TRUE (scanLog.lines().isEmpty()) << scanLog.all();
}
