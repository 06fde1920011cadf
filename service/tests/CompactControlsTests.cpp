/*
 * Tests the controls manager and the change poller against a simulated compact device reached
 * through the real vendor USB layer on a simulated bus. The fixture opens the device and builds a
 * controls manager whose error callback records messages. It then builds a synchroniser over that
 * manager, whose handlers, registered by key, record the keys a drain passes them. Tests queue
 * changes, parameter bytes or meter levels on the simulated device, then check handler calls, the
 * change reads counted in the device's request journal, the recorded errors and what typed and
 * counted reads return.
 */
#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "Device/USB/Common/MeterServer.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/uac/PollingClockPump.h"
#include "testing/vendor/DeviceReportRecorder.h"
#include "testing/vendor/SimulatedUsbBus.h"

#include <Device.h>
#include <UsbDeviceManager.h>

#include <gtest/gtest.h>

#include <libusb.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
/** The simulated compact device, open through the real vendor layer, with a controls manager
    that records its error calls and a synchroniser whose handlers record the keys they get. */
class CompactControlsTest : public ::testing::Test
{
protected:
    // Vendor request number of a change read; changeReads counts journal entries with it and
    // failTransfers makes it fail.
    static constexpr uint8_t changeRequest = 3;

    void SetUp() override
    {
        // The device must be on the bus before the manager is built, because the next assertion
        // expects exactly one added report right after construction.
        bus->plug (simulated, 2, 5);
        layer = std::make_unique<CorvaneDevices::UsbDeviceManager> (
            bus->createSession(), std::vector<CorvaneDevices::VidPid>{{0x6B3E, 0x0013}}, reports.addedCallback(),
            reports.removedCallback(), std::chrono::milliseconds (5));
        ASSERT_EQ (reports.getAdded().size(), 1u);
        device = reports.getAdded().front();
        // The vendor layer reports a successful open as 0.
        ASSERT_EQ (device->open(), 0);

        controls =
            std::make_unique<CorvaneDeviceControlsManager> (device,
                                                            [this] (CorvaneDevices::Device* d, const std::exception& e)
                                                            {
                                                                // The manager must hand the error callback the same
                                                                // device pointer it was built with.
                                                                EXPECT_EQ (d, device);
                                                                errors.add (e.what());
                                                            });
        synchroniser = std::make_unique<CorvaneDeviceSynchroniser> (controls.get());
    }

    void TearDown() override
    {
        // The synchroniser holds a raw pointer to the controls manager, so it is released first,
        // and the layer that reported the device goes last.
        synchroniser.reset();
        controls.reset();
        layer.reset();
    }

    void handle (uint32_t key)
    {
        // The handler gets the key as an int and stores it back as uint32_t. emplace leaves an
        // existing entry in place, which the duplicate-key check in the first test relies on.
        synchroniser->handlers.emplace (key, [this] (int k) { handled.push_back ((uint32_t) k); });
    }

    size_t changeReads() const
    {
        size_t count = 0;

        // Bit 0x80 of the request type marks a device-to-host transfer, so only reads with request
        // 3 are counted, not writes that share the number.
        for (const auto& record : simulated->getJournal())
            count += record.request == changeRequest && (record.requestType & 0x80) != 0 ? 1 : 0;

        return count;
    }

    /** A meter server that is ready (its device hangs under a `Node`) and counts its reads. */
    void attachMeters()
    {
        node.appendChild (meterDevice.tree, nullptr);
        meterServer = std::make_unique<MeterServer> (meterDevice, broadcaster);
        meterServer->createMeterGroup ({"Pre", 1, {shared::MeterDescription ("L")}, -1},
                                       [this]
                                       {
                                           // The group callback only counts calls and returns an
                                           // empty var, so meterReads tells how many ticks reached
                                           // the meters.
                                           ++meterReads;
                                           return juce::var();
                                       });
        // With a server set, each tick of the synchroniser also reads the meter groups, as the
        // tests with attachMeters expect.
        synchroniser->meterServer = meterServer.get();
    }

    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::shared_ptr<SimulatedCompactDevice> simulated = std::make_shared<SimulatedCompactDevice>();
    DeviceReportRecorder reports;
    LogCapture log;
    std::unique_ptr<CorvaneDevices::UsbDeviceManager> layer;
    CorvaneDevices::Device* device = nullptr;
    std::unique_ptr<CorvaneDeviceControlsManager> controls;
    std::unique_ptr<CorvaneDeviceSynchroniser> synchroniser;
    juce::StringArray errors;
    std::vector<uint32_t> handled;

    juce::ValueTree node{IDs::Node};
    shared::Device meterDevice{"VEXA Mini", "517"};
    corvane::network::MessageBroadcaster broadcaster;
    std::unique_ptr<MeterServer> meterServer;
    int meterReads = 0;
};

TEST_F (CompactControlsTest, ADrainCallsTheHandlersOfReportedKeysInOrderAndSkipsUnknownOnes)
{
    // A change queued as (2, 0, 1) arrives as key 0x020100 and (5, 0, 3) as 0x050300, so these two
    // handlers match the first and third queued changes.
    handle (0x020100);
    handle (0x050300);
    simulated->changeOnDevice (2, 0, 1, {1});
    simulated->changeOnDevice (9, 0, 9, {1}); // no model handles it
    simulated->changeOnDevice (5, 0, 3, {1});

    synchroniser->fetchUpdatedParameters();
    EXPECT_EQ (handled, std::vector<uint32_t> ({0x020100, 0x050300}));
    // Each change read returns one entry, and the drain stops only on the end marker, so three
    // queued changes cost four reads.
    EXPECT_EQ (changeReads(), 4u); // three entries, then the 0xFF that ends the drain

    // Two registrations of one key: the first handler stays.
    synchroniser->handlers.emplace (0x020100, [] (int) { FAIL(); });
    simulated->changeOnDevice (2, 0, 1, {1});
    synchroniser->fetchUpdatedParameters();
    // The FAIL handler never runs: the original handler records 0x020100 again.
    EXPECT_EQ (handled.back(), 0x020100u);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (CompactControlsTest, AnEmptyQueueStillBroadcastsTheMetersOfTheTick)
{
    attachMeters();
    handle (0x020100);
    // Calling the tick directly runs one poll without starting the timer.
    synchroniser->timerCallback();
    EXPECT_TRUE (handled.empty());
    // With nothing queued, the single read returns the end marker at once.
    EXPECT_EQ (changeReads(), 1u);
    EXPECT_EQ (meterReads, 1);
}

TEST_F (CompactControlsTest, ADrainTakesAtMostItsCapPerTickAndGoesOnAtTheNext)
{
    handle (0x020100);

    for (int i = 0; i < 100; ++i)
        simulated->changeOnDevice (2, 0, 1, {1});

    // The first drain stops at the cap and leaves the other 100 minus cap entries queued on the
    // device. The second drain takes all of them, so this test needs a cap of at least 50.
    synchroniser->fetchUpdatedParameters();
    EXPECT_EQ (handled.size(), (size_t) CorvaneDeviceSynchroniser::maximumChangesPerTick);
    EXPECT_EQ (simulated->getPendingChangeCount(), 100u - CorvaneDeviceSynchroniser::maximumChangesPerTick);

    synchroniser->fetchUpdatedParameters();
    EXPECT_EQ (handled.size(), 100u);
    EXPECT_EQ (simulated->getPendingChangeCount(), 0u);
}

TEST_F (CompactControlsTest, AFailedChangeReadStopsThePollerForGoodAfterTheTicksMeters)
{
    attachMeters();
    simulated->changeOnDevice (2, 0, 1, {1});
    handle (0x020100);
    // Only the next transfer with request 3 fails, with an I/O error.
    simulated->failTransfers (changeRequest, LIBUSB_ERROR_IO, 1);

    synchroniser->startTimer (CorvaneDeviceSynchroniser::intervalMs);
    ASSERT_TRUE (pumpUntil ([this] { return !errors.isEmpty(); }));
    EXPECT_FALSE (synchroniser->isTimerRunning());
    // The meters of the failing tick are still read once before the poller stops.
    EXPECT_EQ (meterReads, 1);

    // A full polling period later there is still one error and one meter read, so the timer was
    // not restarted.
    ASSERT_TRUE (pumpPastPollingPeriod (CorvaneDeviceSynchroniser::intervalMs));
    EXPECT_EQ (errors.size(), 1);
    EXPECT_EQ (meterReads, 1);
    EXPECT_TRUE (handled.empty());
}

TEST_F (CompactControlsTest, TypedReadsGiveNeutralValuesOrNothingOnFailure)
{
    // Values are stored little-endian: {0x34, 0x12} reads as 0x1234 and {0x78, 0x56, 0x34, 0x12}
    // as 0x12345678.
    simulated->setParameter (1, 0, 7, {5});
    simulated->setParameter (1, 0, 8, {0x34, 0x12});
    simulated->setParameter (1, 0, 9, {0x78, 0x56, 0x34, 0x12});

    EXPECT_TRUE ((controls->getParameterValue<bool, true> (1, 0, 7)));
    EXPECT_EQ ((controls->getParameterValue<unsigned char, true> (1, 0, 7)), 5);
    EXPECT_EQ ((controls->getParameterValue<unsigned short, true> (1, 0, 8)), 0x1234);
    EXPECT_EQ ((controls->getParameterValue<unsigned int, true> (1, 0, 9)), 0x12345678u);
    EXPECT_EQ (controls->readParameterValue<int> (1, 0, 9), 0x12345678);

    // A short reply: the neutral read fills the missing bytes with 0, the checked one gives
    // nothing and logs.
    EXPECT_EQ ((controls->getParameterValue<int, true> (1, 0, 8)), 0x1234);
    EXPECT_EQ (controls->readParameterValue<int> (1, 0, 8), std::nullopt);
    EXPECT_TRUE (log.hasLine ("Short reply for parameter 1/0/8: 2 of 4 bytes"));

    // A failure (the device stalls an unknown parameter) goes to the error function.
    EXPECT_EQ ((controls->getParameterValue<int, true> (1, 0, 99)), 0);
    EXPECT_EQ (controls->readParameterValue<int> (1, 0, 99), std::nullopt);
    // Only the two reads of 1/0/99 reach the error function; the short reply is logged but not
    // reported.
    EXPECT_EQ (errors.size(), 2);
}

TEST_F (CompactControlsTest, CountedReadsResizeTheirBufferAndKeepItOnFailure)
{
    simulated->setParameter (3, 1, 2, {'P', 'r', 'o', 'f', 'i', 'l', 'e'});

    std::string text;
    // An empty string grows to fit the reply and ends at its seven bytes.
    EXPECT_EQ (controls->getParameterValue (3, 1, 2, text), 7);
    EXPECT_EQ (text, "Profile");

    std::string failed;
    EXPECT_EQ (controls->getParameterValue (3, 1, 99, failed), -1);
    // On failure the string keeps the 256 bytes it was given for the read, all zero, so it still
    // reads as empty text.
    EXPECT_EQ (failed, std::string (256, '\0'));
    EXPECT_STREQ (failed.c_str(), "");

    std::vector<uint8_t> bytes (3, 0xAA);
    // A non-empty vector sets how many bytes are read: three slots take "Pro" of the seven-byte
    // value.
    EXPECT_EQ (controls->getParameterValue (3, 1, 2, bytes), 3);
    EXPECT_EQ (bytes, std::vector<uint8_t> ({'P', 'r', 'o'}));

    simulated->setMeterLevels (1, {1, 65535});
    std::vector<uint16_t> levels;
    controls->getMeterLevels (1, levels);
    // The levels are unsigned 16-bit values, so 65535 arrives unchanged.
    EXPECT_EQ (levels, std::vector<uint16_t> ({1, 65535}));
    controls->getMeterLevels (7, levels); // no such block: the device stalls
    EXPECT_EQ (levels, std::vector<uint16_t> ({1, 65535}));
}

TEST_F (CompactControlsTest, MeterBlocksOfDifferentSizesReadInTurnKeepTheirOwnLevels)
{
    // The two meter blocks of the compact device read one after the other every tick, with a
    // failed read between them: each keeps its own size and levels, a failure changes neither.
    simulated->setMeterLevels (1, {11, 12});
    simulated->setMeterLevels (2, {21, 22, 23});
    std::vector<uint16_t> pre (2, 0), post (3, 0);

    for (int round = 0; round < 3; ++round)
    {
        // Each round expects 11 + round, because the end of the previous round stored 12 + (round
        // - 1).
        controls->getMeterLevels (1, pre);
        const auto before = post;
        // A stalled read between the two real blocks must leave post exactly as it was.
        controls->getMeterLevels (7, post); // no such block: the device stalls
        EXPECT_EQ (post, before);
        controls->getMeterLevels (2, post);
        EXPECT_EQ (pre, std::vector<uint16_t> ({(uint16_t) (11 + round), 12}));
        EXPECT_EQ (post, std::vector<uint16_t> ({(uint16_t) (21 + round), 22, 23}));

        simulated->setMeterLevels (1, {(uint16_t) (12 + round), 12});
        simulated->setMeterLevels (2, {(uint16_t) (22 + round), 22, 23});
    }

    // A shorter reply shortens the block; the next block is not affected by it.
    simulated->setMeterLevels (1, {5});
    // A one-entry reply shrinks pre to one level, while post keeps its three.
    controls->getMeterLevels (1, pre);
    controls->getMeterLevels (2, post);
    EXPECT_EQ (pre, std::vector<uint16_t> ({5}));
    EXPECT_EQ (post.size(), 3u);
}

TEST_F (CompactControlsTest, WritesSendTheValuesBytesInMemoryOrder)
{
    // On a little-endian host, 0x01020304 goes out as 4, 3, 2, 1 and 1.0f (0x3F800000) as 0, 0,
    // 0x80, 0x3F.
    controls->setParameterValue (2, 0, 1, 0x01020304);
    controls->setParameterValue (2, 0, 2, (char) 7);
    controls->setParameterValue (2, 0, 3, 1.0f);
    const uint8_t command[] = {9, 8};
    // A command is recorded with its request number, 0x21 here, next to its data.
    controls->sendCommandMessage (0x21, command, sizeof (command));

    EXPECT_EQ (simulated->getParameter (2, 0, 1), std::vector<uint8_t> ({4, 3, 2, 1}));
    EXPECT_EQ (simulated->getParameter (2, 0, 2), std::vector<uint8_t> ({7}));
    EXPECT_EQ (simulated->getParameter (2, 0, 3), std::vector<uint8_t> ({0, 0, 0x80, 0x3F}));
    ASSERT_EQ (simulated->getCommands().size(), 1u);
    EXPECT_EQ (simulated->getCommands()[0].first, 0x21);
    EXPECT_TRUE (errors.isEmpty());
}

TEST (CompactControlsWithoutDevice, EverythingIsNeutralAndThePollerStopsAtOnce)
{
    int errors = 0;
    // Without a device, the manager turns every call into a neutral result instead of a transfer.
    CorvaneDeviceControlsManager controls (nullptr,
                                           [&errors] (CorvaneDevices::Device*, const std::exception&) { ++errors; });
    controls.setParameterValue (1, 0, 1, 5);
    EXPECT_EQ ((controls.getParameterValue<int, true> (1, 0, 1)), 0);
    EXPECT_EQ (controls.readParameterValue<int> (1, 0, 1), std::nullopt);

    std::vector<uint8_t> entries;
    // A change read without a device reports -1.
    EXPECT_EQ (controls.getChanges (entries), -1);

    CorvaneDeviceSynchroniser synchroniser (&controls);
    synchroniser.startTimer (CorvaneDeviceSynchroniser::intervalMs);
    // The poller stops on its own on its first tick when it has no device.
    ASSERT_TRUE (pumpUntil ([&] { return !synchroniser.isTimerRunning(); }));
    // The missing device is never passed to the error function.
    EXPECT_EQ (errors, 0);
}
} // namespace
