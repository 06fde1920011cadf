/*
 * Drives the vendor layer over a simulated bus scanned every 5 ms and checks what the owner is
 * told: which devices are reported added or removed, how often, and what survives failures of the
 * bus, the device or the owner's callbacks. Timing goes through waitFor and waitForScans rather
 * than sleeps, because the layer works on its own polling thread. A count taken after
 * waitForScans(n) covers every report those n scans could make.
 */
#include "CompactDeviceFixture.h"
#include "DeviceException.h"

using corvane::test::SimulatedCompactDevice;
using CorvaneDevices::Device;
using CorvaneDevices::DeviceException;
using CorvaneDevices::UsbDeviceManager;
using CorvaneDevices::VidPid;

TEST_F (CompactDeviceTest, DevicePresentAtStartIsReportedBeforeTheLayerIsReadyAndOnlyOnce)
{
    bus->plug (device, 2, 5);
    startLayer();

    // The constructor returns only after the first scan, so the report is already there without
    // any waiting.
    ASSERT_EQ (reports.getAdded().size(), 1u);
    ASSERT_TRUE (waitForScans (3));
    // Three more scans see the same device, and none of them may add it again.
    EXPECT_EQ (reports.getAdded().size(), 1u);
    EXPECT_TRUE (reports.getRemoved().empty());
}

TEST_F (CompactDeviceTest, DevicePluggedInLaterIsReportedOnce)
{
    startLayer();
    EXPECT_TRUE (reports.getAdded().empty());

    bus->plug (device, 1, 3);
    ASSERT_TRUE (waitFor ([this] { return reports.getAdded().size() == 1; }));
    // As the expectations here show, the uid puts the bus in the high byte and the port in the low
    // byte: bus 1, port 3 gives 0x0103.
    EXPECT_EQ (layer->getDeviceUid (reports.getAdded().front()), 0x0103u);

    ASSERT_TRUE (waitForScans (3));
    EXPECT_EQ (reports.getAdded().size(), 1u);
}

TEST_F (CompactDeviceTest, FilterPicksVendorAndProduct)
{
    auto otherProduct = std::make_shared<SimulatedCompactDevice> (0x6B3E, 0x0042);
    auto otherVendor = std::make_shared<SimulatedCompactDevice> (0x1234, 0x0013);
    bus->plug (device, 1, 1);
    bus->plug (otherProduct, 1, 2);
    bus->plug (otherVendor, 1, 3);

    {
        startLayer ({compactDevice});
        ASSERT_EQ (reports.getAdded().size(), 1u);
        // The id puts the product above the vendor: product 0x0013 and vendor 0x6B3E give
        // 0x00136B3E.
        EXPECT_EQ (reports.getAdded().front()->getId(), 0x00136B3Eu);
        // The first layer is destroyed before a second one starts on the same simulated bus.
        layer.reset();
    }

    corvane::test::DeviceReportRecorder everyProduct;
    UsbDeviceManager layerForVendor (bus->createSession(), {{0x6B3E, VidPid::anyProduct}, compactDevice},
                                     everyProduct.addedCallback(), everyProduct.removedCallback(),
                                     std::chrono::milliseconds (5));

    // Matched by both entries, the compact device is still added once.
    ASSERT_EQ (everyProduct.getAdded().size(), 2u);
    // Reports are expected in port order here: port 1 before port 2, and the other vendor's device
    // at port 3 is absent.
    EXPECT_EQ (everyProduct.getAdded()[0]->getId(), 0x00136B3Eu);
    EXPECT_EQ (everyProduct.getAdded()[1]->getId(), 0x00426B3Eu);
}

TEST_F (CompactDeviceTest, RemovalIsReportedUntilAcknowledgedAndErasesOnlyThatDevice)
{
    // Same ids as the fixture's device but a different serial, so only the serial tells the two
    // apart.
    auto second = std::make_shared<SimulatedCompactDevice> (0x6B3E, 0x0013, 0x0100, "Corvane VEXA Mini", "S456");
    bus->plug (device, 2, 5);
    bus->plug (second, 2, 6);
    startLayer();
    ASSERT_EQ (reports.getAdded().size(), 2u);

    Device* gone = nullptr;
    Device* staying = nullptr;

    for (auto* d : reports.getAdded())
        (d->getSerialNumber() == "S123" ? gone : staying) = d;

    ASSERT_NE (gone, nullptr);
    ASSERT_NE (staying, nullptr);

    bus->unplug (device);
    // Until acknowledged, each scan reports the removal again; three reports show that repetition.
    ASSERT_TRUE (waitFor ([&] { return reports.countRemoved (gone) >= 3; }));
    EXPECT_EQ (reports.countRemoved (staying), 0u);

    layer->deviceRemoved (gone);
    // 0xFFFFFFFF is the uid for anything the layer does not hold, the same as for nullptr.
    EXPECT_EQ (layer->getDeviceUid (gone), 0xFFFFFFFFu);
    EXPECT_EQ (layer->getDeviceUid (staying), 0x0206u);

    // A scan under way may have found the device still held just before the acknowledgement and
    // report it once more: the count is taken once the next scan has begun, after that report.
    ASSERT_TRUE (waitForScans (1));
    const auto reportsAfterAcknowledgement = reports.getRemoved().size();
    ASSERT_TRUE (waitForScans (3));
    EXPECT_EQ (reports.getRemoved().size(), reportsAfterAcknowledgement);

    // An acknowledgement for something the layer does not hold changes nothing.
    layer->deviceRemoved (gone);
    layer->deviceRemoved (nullptr);
    EXPECT_EQ (layer->getDeviceUid (staying), 0x0206u);
}

TEST_F (CompactDeviceTest, DevicesAcknowledgedDuringTheReportsOfAScanAreNotReportedAgain)
{
    // An owner that acknowledges every device of the bus as soon as the first removal arrives:
    // the scan must not go on to report (or read) the devices already destroyed.
    auto second = std::make_shared<SimulatedCompactDevice> (0x6B3E, 0x0013, 0x0100, "Corvane VEXA Mini", "S456");
    bus->plug (device, 2, 5);
    bus->plug (second, 2, 6);

    std::mutex mutex;
    std::vector<Device*> added;
    std::map<Device*, int> removals;

    // The removal callback reads layer, which is set once make_unique returns. Removals only come
    // after the unplugs below, by which time it is set.
    layer = std::make_unique<CorvaneDevices::UsbDeviceManager> (
        bus->createSession(), std::vector<CorvaneDevices::VidPid>{compactDevice},
        [&] (Device* d)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            added.push_back (d);
        },
        [&] (Device* d)
        {
            std::vector<Device*> all;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                ++removals[d];
                all = added;
            }

            // Acknowledges every device, including those not yet reported removed, from inside the
            // polling thread's callback.
            for (auto* each : all)
                layer->deviceRemoved (each);
        },
        std::chrono::milliseconds (5));

    // Read without the mutex: the first scan has finished and nothing else is reporting yet.
    ASSERT_EQ (added.size(), 2u);

    bus->unplug (device);
    bus->unplug (second);
    ASSERT_TRUE (waitFor (
        [&]
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return !removals.empty();
        }));
    ASSERT_TRUE (waitForScans (3));

    // The callbacks use this test's locals: the layer goes first.
    layer.reset();
    // Only one removal is reported, and only once: acknowledging both devices destroyed the second
    // before the scan reached it.
    EXPECT_EQ (removals.size(), 1u);
    EXPECT_EQ (removals.begin()->second, 1);
}

TEST_F (CompactDeviceTest, ReplugWithinOneScanPeriodReplacesTheDeadDevice)
{
    auto* old = startWithOpenDevice();
    ASSERT_NE (old, nullptr);

    // Out and in again at the same port between two scans: the location is the same, but the
    // old object's handle died with the first enumeration.
    bus->replug (device);
    ASSERT_TRUE (waitFor ([&] { return reports.countRemoved (old) >= 1; }));

    unsigned char buffer[4] = {};
    // The old object's handle belongs to the first enumeration, so its request throws.
    EXPECT_THROW (old->getChanges (buffer, 4), DeviceException);

    layer->deviceRemoved (old);
    ASSERT_TRUE (waitFor ([this] { return reports.getAdded().size() == 2; }));

    auto* renewed = reports.getAdded().back();
    // Same bus 2 and port 5 as before, so the same uid 0x0205 as the old object.
    EXPECT_EQ (layer->getDeviceUid (renewed), 0x0205u);
    ASSERT_EQ (renewed->open(), 0);
    EXPECT_EQ (renewed->getChanges (buffer, 4), 4);
    EXPECT_EQ (buffer[0], 0xFF);
}

TEST_F (CompactDeviceTest, ReplugOfTheSameEnumerationKeepsTheEntry)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    // A scan that cannot list the bus changes nothing, and the next one finds the device again.
    bus->failDeviceList (LIBUSB_ERROR_NO_MEM);
    // Three scans that cannot list the bus leave the held device alone, with no removal report.
    ASSERT_TRUE (waitForScans (3));
    // 0 removes the injected failure.
    bus->failDeviceList (0);
    ASSERT_TRUE (waitForScans (3));

    EXPECT_TRUE (reports.getRemoved().empty());
    // The same object keeps its uid, so it was kept rather than rebuilt.
    EXPECT_EQ (layer->getDeviceUid (found), 0x0205u);
}

TEST_F (CompactDeviceTest, UnplugDuringARequestIsSurvived)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    // Arms the simulated device to vanish during a coming request.
    device->unplugDuringRequest (1);
    unsigned char buffer[4] = {};

    try
    {
        found->getParameterValue (1, 0, 2, buffer, 4);
        FAIL() << "the request on an unplugged device succeeded";
    }
    catch (const DeviceException& e)
    {
        // The message names the request, its arguments and libusb's error name.
        EXPECT_EQ (std::string (e.what()),
                   "getParameterValue() type=1 instance=0 parameterId=2 failed: LIBUSB_ERROR_NO_DEVICE");
    }

    ASSERT_TRUE (waitFor ([&] { return reports.countRemoved (found) >= 1; }));
    // The owner closes its handle before acknowledging the removal.
    found->close();
    layer->deviceRemoved (found);
    EXPECT_EQ (layer->getDeviceUid (found), 0xFFFFFFFFu);

    // Plugging in the same simulated device again yields a new report, not the destroyed object.
    bus->plug (device, 2, 5);
    ASSERT_TRUE (waitFor ([this] { return reports.getAdded().size() == 2; }));
    EXPECT_EQ (reports.getAdded().back()->open(), 0);
}

TEST_F (CompactDeviceTest, DeviceThatFailsToBuildIsTriedAgainOnTheNextScan)
{
    device->failDeviceDescriptor (LIBUSB_ERROR_IO);
    bus->plug (device, 2, 5);
    startLayer();
    EXPECT_TRUE (reports.getAdded().empty());

    // The next failure is in place before the first one ends, so no scan meets neither.
    device->failConfigDescriptor (LIBUSB_ERROR_IO);
    device->failDeviceDescriptor (0);
    ASSERT_TRUE (waitForScans (3));
    // A device that fails to build is not reported, and it is tried again on each scan.
    EXPECT_TRUE (reports.getAdded().empty());

    device->failConfigDescriptor (0);
    EXPECT_TRUE (waitFor ([this] { return reports.getAdded().size() == 1; }));
    // The retry logs the build error, here the configuration descriptor failure.
    EXPECT_TRUE (log.hasLine ("Failed to create device, trying again on the next scan: failed to get configuration "
                              "descriptor error errCode: LIBUSB_ERROR_IO"));
}

TEST_F (CompactDeviceTest, ThrowingCallbackDoesNotEndThePollingThread)
{
    std::atomic<int> calls{0};
    layer = std::make_unique<UsbDeviceManager> (
        bus->createSession(), std::vector<VidPid>{compactDevice},
        [&calls] (Device*)
        {
            ++calls;
            // The scan catches and logs the exception, and the polling thread goes on to report
            // the second device.
            throw std::runtime_error ("owner failed");
        },
        nullptr, std::chrono::milliseconds (5));

    bus->plug (device, 2, 5);
    ASSERT_TRUE (waitFor ([&] { return calls == 1; }));

    auto second = std::make_shared<SimulatedCompactDevice>();
    bus->plug (second, 2, 6);
    EXPECT_TRUE (waitFor ([&] { return calls == 2; }));
    EXPECT_TRUE (log.hasLine ("USB device scan failed: owner failed"));
    layer.reset();
}

TEST_F (CompactDeviceTest, FailedStartThrowsToTheCaller)
{
    bus->failInit (LIBUSB_ERROR_ACCESS);

    try
    {
        startLayer();
        FAIL() << "the layer started without a bus";
    }
    catch (const DeviceException& e)
    {
        EXPECT_EQ (std::string (e.what()), "failed to initialise libusb errCode: LIBUSB_ERROR_ACCESS");
    }

    // A failed init leaves no session open.
    EXPECT_EQ (bus->getOpenSessionCount(), 0);

    // The service's way in never throws: it logs and goes on without the compact device.
    const corvane::test::LogCapture capture;
    // Null callbacks are passed, since init fails before anything could be reported.
    auto started = UsbDeviceManager::tryToStart (bus->createSession(), {compactDevice}, nullptr, nullptr);

    EXPECT_EQ (started, nullptr);
    EXPECT_TRUE (capture.hasLine (
        "Compact device support unavailable: failed to initialise libusb errCode: LIBUSB_ERROR_ACCESS"));
}

TEST_F (CompactDeviceTest, DestroyingTheLayerClosesOpenDevicesAndEndsTheSession)
{
    ASSERT_NE (startWithOpenDevice(), nullptr);
    EXPECT_EQ (bus->getOpenSessionCount(), 1);
    // startWithOpenDevice opened the device, so one handle is open.
    EXPECT_EQ (device->getOpenHandleCount(), 1);

    // Destroying the layer releases claimed interfaces, closes the handle and ends the session, as
    // the three checks below show.
    layer.reset();

    EXPECT_TRUE (device->getClaimedInterfaces().empty());
    EXPECT_EQ (device->getOpenHandleCount(), 0);
    EXPECT_EQ (bus->getOpenSessionCount(), 0);
}
