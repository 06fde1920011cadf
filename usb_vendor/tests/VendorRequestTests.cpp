/*
 * Runs one simulated compact device through the device layer and checks what the layer's Device
 * sends over the vendor interface: how it opens and claims the interface, how it encodes each
 * control request, how it drains the change queue and reads meter levels, and what error text each
 * failure throws. lastRequest reads the simulated device's request journal after each call.
 * failureText turns a thrown DeviceException into a string so the messages can be compared. Each
 * test calls startWithOpenDevice, or plugs the device and starts the layer itself, before it uses
 * the found device.
 */
#include "CompactDeviceFixture.h"
#include "DeviceException.h"
#include "UsbDevice.h"

#include <cstring>

using corvane::test::SimulatedCompactDevice;
using corvane::test::VendorRequestRecord;
using CorvaneDevices::Device;
using CorvaneDevices::DeviceException;

namespace
{
// Interface number the simulated device exposes; it becomes the low byte of the index in most
// vendor requests below.
constexpr int vendorInterface = SimulatedCompactDevice::vendorInterface;

// Returns the newest journal entry, or a default record when nothing was sent, so a missing
// request fails a comparison instead of calling back() on an empty journal.
VendorRequestRecord lastRequest (const SimulatedCompactDevice& device)
{
    const auto journal = device.getJournal();
    return journal.empty() ? VendorRequestRecord() : journal.back();
}

// Runs the call and yields the DeviceException's text, or "no exception" when it returns normally;
// other exception types are not caught and reach the test runner.
template <typename Call> std::string failureText (Call&& call)
{
    try
    {
        call();
    }
    catch (const DeviceException& e)
    {
        return e.what();
    }

    return "no exception";
}
} // namespace

TEST_F (CompactDeviceTest, FoundOpenedAndDescribed)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    EXPECT_EQ (found->getId(), 0x00136B3Eu);
    EXPECT_EQ (found->getProductName(), "Corvane VEXA Mini");
    EXPECT_EQ (found->getSerialNumber(), "S123");
    EXPECT_EQ (found->getVersionNumber(), 0x0100);
    EXPECT_TRUE (found->isOpen());
    // 0x0205 is bus 2, port 5 in the bus << 8 | port form of usbDeviceUid::toNumber.
    EXPECT_EQ (layer->getDeviceUid (found), 0x0205u);

    // The vendor interface is claimed in the configuration the device already had: it is never
    // unconfigured on the way.
    EXPECT_EQ (device->getClaimedInterfaces(), std::set<int>{vendorInterface});
    EXPECT_EQ (device->getConfiguration(), SimulatedCompactDevice::configurationValue);
    EXPECT_FALSE (device->wasUnconfiguredByHost());

    // Closing must release the claimed interface and drop every open handle on the simulated
    // device.
    found->close();
    EXPECT_FALSE (found->isOpen());
    EXPECT_TRUE (device->getClaimedInterfaces().empty());
    EXPECT_EQ (device->getOpenHandleCount(), 0);
}

TEST_F (CompactDeviceTest, UnconfiguredDeviceGetsItsFirstConfigurationAndBusyVendorInterfaceIsFreed)
{
    // Starts unconfigured with a kernel driver bound to the vendor interface, so opening must both
    // set the configuration and free the interface before claiming it.
    device->unconfigure();
    device->setKernelDriver (vendorInterface, true);

    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    EXPECT_EQ (device->getConfiguration(), SimulatedCompactDevice::configurationValue);
    EXPECT_EQ (device->getClaimedInterfaces(), std::set<int>{vendorInterface});
    // A zero-length read with a null buffer returns 0, which shows the claimed interface takes
    // requests.
    EXPECT_EQ (found->getParameterValue (0, 0, 1, nullptr, 0), 0);
}

TEST_F (CompactDeviceTest, RequestsCarryTheirAddressByteExactly)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    const unsigned char value[] = {0x01, 0x02, 0x03, 0x04};
    // 0x41 is a vendor, interface-recipient, host-to-device request type; value packs parameterId
    // 7 over instance 2 (0x0702), and index packs type 5 over the interface.
    EXPECT_EQ (found->setParameterValue (5, 2, 7, value, sizeof (value)), 4);
    auto request = lastRequest (*device);
    EXPECT_EQ (request.requestType, 0x41);
    EXPECT_EQ (request.request, 1);
    EXPECT_EQ (request.value, 7 << 8 | 2);
    EXPECT_EQ (request.index, 5 << 8 | vendorInterface);
    EXPECT_EQ (request.data, std::vector<uint8_t> (value, value + 4));
    EXPECT_EQ (device->getParameter (5, 2, 7), std::vector<uint8_t> (value, value + 4));

    unsigned char readBack[8] = {};
    // The read asks for the whole 8-byte buffer (length 8) but returns only the 4 bytes stored.
    EXPECT_EQ (found->getParameterValue (5, 2, 7, readBack, sizeof (readBack)), 4);
    request = lastRequest (*device);
    EXPECT_EQ (request.requestType, 0xC1);
    EXPECT_EQ (request.request, 1);
    EXPECT_EQ (request.value, 7 << 8 | 2);
    EXPECT_EQ (request.index, 5 << 8 | vendorInterface);
    EXPECT_EQ (request.length, 8);
    EXPECT_EQ (std::memcmp (readBack, value, 4), 0);

    const unsigned char payload[] = {9, 8};
    EXPECT_EQ (found->sendCommandMessage (0x1234, payload, sizeof (payload)), 2);
    request = lastRequest (*device);
    EXPECT_EQ (request.requestType, 0x41);
    EXPECT_EQ (request.request, 5);
    EXPECT_EQ (request.value, 0x1234);
    EXPECT_EQ (request.index, vendorInterface);
    ASSERT_EQ (device->getCommands().size(), 1u);
    EXPECT_EQ (device->getCommands().front().second, std::vector<uint8_t> ({9, 8}));

    unsigned char entry[4] = {};
    // The change request carries 0 in both value and index, unlike the parameter and command
    // requests.
    EXPECT_EQ (found->getChanges (entry, sizeof (entry)), 4);
    request = lastRequest (*device);
    EXPECT_EQ (request.requestType, 0xC1);
    EXPECT_EQ (request.request, 3);
    EXPECT_EQ (request.value, 0);
    EXPECT_EQ (request.index, 0);
}

TEST_F (CompactDeviceTest, SerialNumberReadsAsParameterPaddedWithNuls)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    // The buffer is filled with 0xAA, so reading "S123" as a C string proves a NUL follows it
    // inside the returned bytes.
    std::vector<unsigned char> buffer (256, 0xAA);
    const auto count = found->getParameterValue (0, 0, 1, buffer.data(), buffer.size());
    ASSERT_GT (count, 4);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (buffer.data())), "S123");
}

TEST_F (CompactDeviceTest, ChangeQueueDrainsInOrderThenReportsEmpty)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    device->changeOnDevice (2, 0, 1, {1});
    device->changeOnDevice (5, 3, 4, {0, 0, 0x80, 0x3F});

    // Each entry is parameterId, instance, 0, type: change (2, 0, 1) reads as {1, 0, 0, 2}. A
    // first byte of 0xFF marks the queue as empty.
    const std::vector<std::vector<unsigned char>> expected{{1, 0, 0, 2}, {4, 3, 0, 5}, {0xFF, 0, 0, 0}};

    for (const auto& want : expected)
    {
        std::vector<unsigned char> entry (4, 0x55);
        EXPECT_EQ (found->getChanges (entry.data(), entry.size()), 4);
        EXPECT_EQ (entry, want);
    }

    EXPECT_EQ (device->getPendingChangeCount(), 0u);

    unsigned char value[4] = {};
    // The stored bytes {0, 0, 0x80, 0x3F} read as the float 1.0 when copied on a little-endian
    // host.
    EXPECT_EQ (found->getParameterValue (5, 3, 4, value, sizeof (value)), 4);
    float level = 0;
    std::memcpy (&level, value, sizeof (level));
    EXPECT_EQ (level, 1.0f);
}

TEST_F (CompactDeviceTest, MeterLevelsAskForTheVectorsSizeAndKeepWhatArrived)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);

    std::vector<uint16_t> twenty;

    for (uint16_t i = 0; i < 20; ++i)
        twenty.push_back ((uint16_t) (0x0100 * i + 1));

    device->setMeterLevels (0, twenty);
    device->setMeterLevels (1, {0xBEEF, 2, 3, 4});

    std::vector<unsigned short> levels;
    // An empty vector makes the request ask for 256 bytes; the 20 levels that arrive (40 bytes)
    // then set the vector's size to 20.
    found->getMeterLevels (0, levels);
    auto request = lastRequest (*device);
    EXPECT_EQ (request.requestType, 0xC1);
    EXPECT_EQ (request.request, 4);
    EXPECT_EQ (request.value, 0);
    EXPECT_EQ (request.index, vendorInterface);
    EXPECT_EQ (request.length, 256);
    EXPECT_EQ (std::vector<uint16_t> (levels.begin(), levels.end()), twenty);

    std::vector<unsigned short> three (3, 0);
    // A vector that already has 3 entries asks for 3 * 2 = 6 bytes and keeps only the first three
    // levels.
    found->getMeterLevels (1, three);
    EXPECT_EQ (lastRequest (*device).length, 6);
    EXPECT_EQ (three, (std::vector<unsigned short>{0xBEEF, 2, 3}));

    std::vector<unsigned short> kept{7, 7};
    // Request 4 is the meter request; on failure the caller's vector keeps its old contents.
    device->failTransfers (4, LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ (failureText ([&] { found->getMeterLevels (1, kept); }),
               "getMeterLevels() id=1 failed: LIBUSB_ERROR_TIMEOUT");
    EXPECT_EQ (kept, (std::vector<unsigned short>{7, 7}));
}

TEST_F (CompactDeviceTest, ClosedDeviceRefusesEveryRequest)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);
    found->close();
    const auto requestsBefore = device->getJournal().size();

    unsigned char buffer[4] = {};
    std::vector<unsigned short> levels;
    const std::string setText = "Device is not open, failed to send set request";
    const std::string getText = "Device is not open, failed to send get request";

    EXPECT_EQ (failureText ([&] { found->sendCommandMessage (1, buffer, 4); }), setText);
    EXPECT_EQ (failureText ([&] { found->setParameterValue (1, 0, 1, buffer, 4); }), setText);
    EXPECT_EQ (failureText ([&] { found->getParameterValue (1, 0, 1, buffer, 4); }), getText);
    EXPECT_EQ (failureText ([&] { found->getChanges (buffer, 4); }), getText);
    EXPECT_EQ (failureText ([&] { found->getMeterLevels (0, levels); }), getText);
    EXPECT_TRUE (levels.empty());
    // No closed-device call reaches the simulated device, so the journal does not grow.
    EXPECT_EQ (device->getJournal().size(), requestsBefore);
}

TEST_F (CompactDeviceTest, FailedTransfersThrowWithTheirTexts)
{
    auto* found = startWithOpenDevice();
    ASSERT_NE (found, nullptr);
    unsigned char buffer[4] = {};

    struct Case
    {
        int request;
        std::function<void()> call;
        std::string text;
    };

    const std::vector<Case> cases{
        {5, [&] { found->sendCommandMessage (3, buffer, 4); },
         "failed to send set control request errCode: LIBUSB_ERROR_PIPE"},
        {1, [&] { found->setParameterValue (1, 2, 3, buffer, 4); },
         "failed to send set control request errCode: LIBUSB_ERROR_PIPE"},
        {1, [&] { found->getParameterValue (12, 2, 200, buffer, 4); },
         "getParameterValue() type=12 instance=2 parameterId=200 failed: LIBUSB_ERROR_PIPE"},
        {3, [&] { found->getChanges (buffer, 4); }, "failed to send get control request errCode: LIBUSB_ERROR_PIPE"},
    };

    for (const auto& c : cases)
    {
        // Each case arms a failure for its own request number just before the call. The
        // get-parameter text names its arguments, while the set and change texts do not.
        device->failTransfers (c.request, LIBUSB_ERROR_PIPE);
        EXPECT_EQ (failureText (c.call), c.text);
    }

    // The failures were used up: the device answers again.
    EXPECT_EQ (found->getChanges (buffer, 4), 4);
}

TEST_F (CompactDeviceTest, DeviceWhoseConfigurationCannotBeReadStaysClosed)
{
    bus->plug (device, 2, 5);
    startLayer();
    ASSERT_EQ (reports.getAdded().size(), 1u);
    auto* found = reports.getAdded().front();

    // A failed descriptor read makes open throw, and it leaves no handle open behind it.
    device->failConfigDescriptor (LIBUSB_ERROR_IO);
    EXPECT_EQ (failureText ([&] { found->open(); }),
               "failed to get configuration descriptor error errCode: LIBUSB_ERROR_IO");
    EXPECT_FALSE (found->isOpen());
    EXPECT_EQ (device->getOpenHandleCount(), 0);

    // Passing 0 clears the injected failure, and open then succeeds with 0.
    device->failConfigDescriptor (0);
    EXPECT_EQ (found->open(), 0);
    EXPECT_TRUE (found->isOpen());
}

TEST_F (CompactDeviceTest, OpenFailureReturnsTheLibusbCode)
{
    bus->plug (device, 2, 5);
    startLayer();
    ASSERT_EQ (reports.getAdded().size(), 1u);

    // Unlike the descriptor failure, a failed open returns the negative libusb code instead of
    // throwing.
    device->failOpen (LIBUSB_ERROR_ACCESS);
    EXPECT_EQ (reports.getAdded().front()->open(), LIBUSB_ERROR_ACCESS);
    EXPECT_FALSE (reports.getAdded().front()->isOpen());
}
