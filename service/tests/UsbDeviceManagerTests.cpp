/*
 * Exercises the USB device manager end to end over a UAC device list fed by simulated devices and
 * over a simulated vendor bus, both passed in through the manager's Options. Each test sets up
 * devices, calls start() to build and init the manager, then pumps the message loop until the
 * journal, the listener recorder or the pending count reaches the expected state. Test interfaces
 * are registered for both kinds through scoped registrations that restore the factory registries
 * when the fixture ends. The journal's statics are reset in the fixture constructor because they
 * outlive every test.
 */
#include "TestInterfaces.h"

#include "Device/USB/Common/UsbDeviceManager.h"
#include "commands/CommandManager.h"
#include "controller/NetworkController.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/vendor/SimulatedUsbBus.h"

#include <DeviceException.h>
#include <UsbDeviceManager.h>

#include <gtest/gtest.h>

#include <thread>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Keeps device names in the order listeners were told, so tests can check both the opening order
// and that each notification happened exactly once.
struct DeviceRecorder : shared::DeviceManager::Listener
{
    void deviceAdded (shared::Device* d) override { added.add (d->tree[IDs::name].toString()); }
    void deviceRemoved (shared::Device* d) override { removed.add (d->tree[IDs::name].toString()); }
    juce::StringArray added, removed;
};

using UacRegistration = ScopedRegistration<
    std::map<UsbDeviceInterfaceFactory::registredDeviceId, UsbDeviceInterfaceFactory::UacCreateFunction>,
    UsbDeviceInterfaceFactory::UacCreateFunction>;
using CompactRegistration = ScopedRegistration<
    std::map<UsbDeviceInterfaceFactory::registredDeviceId, UsbDeviceInterfaceFactory::CorvaneDeviceCreateFunction>,
    UsbDeviceInterfaceFactory::CorvaneDeviceCreateFunction>;

/** The real manager over its own UAC device list and a simulated USB bus, with short delays. */
class UsbDeviceManagerTest : public ::testing::Test
{
protected:
    // Ten minutes, passed as the arrival delay so that devices arriving after start stay pending
    // for the whole test.
    static constexpr int longDelayMs = 600000;
    // The uid of the compact device plugged with 2 and 5: 2 << 8 | 5 = 512 + 5 = 517, the uid in
    // the log line the first test checks.
    static constexpr uint32_t compactUid = 2 << 8 | 5;

    UsbDeviceManagerTest()
    {
        // The journal lives in statics, so flags, events and counts left by an earlier test are
        // cleared before this one starts.
        InterfaceJournal::events().clear();
        InterfaceJournal::commandRuns() = 0;
        InterfaceJournal::createNothing() = false;
        InterfaceJournal::createThrows() = false;
        InterfaceJournal::initThrows() = false;
    }

    // The arrival and retry delays default to 20 ms, and the startup delay for devices present at
    // init is fixed at 10 ms. The vendor layer starts on a fresh session of the simulated bus with
    // a 5 ms setting.
    void start (int arrivalDelayMs = 20, int retryDelayMs = 20)
    {
        UsbDeviceManager::Options options;
        options.usbDevices = &usbDevices;
        options.startVendorLayer = [this] (std::vector<CorvaneDevices::VidPid> filter,
                                           UsbDeviceManager::VendorReport added, UsbDeviceManager::VendorReport removed)
        {
            return CorvaneDevices::UsbDeviceManager::tryToStart (bus->createSession(), std::move (filter),
                                                                 std::move (added), std::move (removed),
                                                                 std::chrono::milliseconds (5));
        };
        options.startupArrivalDelayMs = 10;
        options.arrivalDelayMs = arrivalDelayMs;
        options.retryDelayMs = retryDelayMs;
        manager = std::make_unique<UsbDeviceManager> (controller, &commands, options);
        // The listener is added before init(), so devices opened from the startup queue are
        // recorded too.
        manager->addListener (&recorder);
        manager->init();
    }

    // The location becomes the device uid; tests find the published device by the decimal text of
    // the location.
    SimulatedUacDevice* plugUac (const juce::String& name, uint32_t location, uint16_t productId = testUacProductId)
    {
        SimulatedUacDescription description;
        description.productId = productId;
        description.productName = name;
        description.locationId = location;
        return SimulatedUacDevice::plugInto (usbDevices, description);
    }

    // Returns null when no listed device has that name; tests use it to unplug a UAC device.
    UacLib::UsbDevice* listed (const juce::String& name)
    {
        for (auto* device : usbDevices.getDevices())
            if (device->getProductName() == name)
                return device;

        return nullptr;
    }

    shared::Device* published (const juce::String& uid)
    {
        for (auto* device : manager->getDevices())
            if (device->tree[IDs::uid].toString() == uid)
                return device;

        return nullptr;
    }

    // Counts every init, including one that throws, because the event is recorded before the
    // command registration and the throw.
    int inits() const
    {
        int count = 0;

        for (const auto& event : InterfaceJournal::events())
            count += event.startsWith ("init ") ? 1 : 0;

        return count;
    }

    // Builds a command message 106 with command id 0, the one the test interfaces register;
    // commandRuns then shows whether a handler for that key ran.
    void dispatch (int deviceKey)
    {
        shared::messages::CommandMessage<106> message;
        message.deviceKey = deviceKey;
        message.commandId = 0;
        commands.dispatchCommand (message);
    }

    // The members are destroyed in reverse order, so the manager, declared last, goes before the
    // registrations, the bus and the command manager it uses.
    LogCapture log;
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {7, corvane::network::NodeType::Server, "test", false, 0}};
    shared::CommandManager commands{controller.getMessageHandlers()};
    UacLib::UsbDevices usbDevices{nullptr};
    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::shared_ptr<SimulatedCompactDevice> compact = std::make_shared<SimulatedCompactDevice>();
    // Keys combine 0x6B3E in the upper 16 bits with a test product id in the lower 16, together
    // with the registry kind.
    UacRegistration uacRegistration{UsbDeviceInterfaceFactory::uacRegistry(),
                                    {0x6B3E0000u | testUacProductId, UsbDeviceInterfaceFactory::uacKind},
                                    &TestUacInterface::create};
    CompactRegistration compactRegistration{
        UsbDeviceInterfaceFactory::corvaneDeviceRegistry(),
        {0x6B3E0000u | compactProductId, UsbDeviceInterfaceFactory::corvaneDeviceKind},
        &TestCompactInterface::create};
    DeviceRecorder recorder;
    std::unique_ptr<UsbDeviceManager> manager;
};

TEST_F (UsbDeviceManagerTest, OpensLatestFirstOneAtATimeUacBeforeLibusb)
{
    // B is plugged last yet opened first, devices open one at a time, and every UAC device opens
    // before the compact one.
    plugUac ("A", 0x01100000);
    plugUac ("B", 0x01200000);
    bus->plug (compact, 2, 5);
    start();

    ASSERT_TRUE (pumpUntil ([this] { return inits() == 3; })) << InterfaceJournal::events().joinIntoString (", ");
    EXPECT_EQ (InterfaceJournal::events(),
               juce::StringArray ({"init B 1.1.4", "init A 1.1.4", "init Corvane VEXA Mini 1.0.0"}));
    EXPECT_EQ (recorder.added, juce::StringArray ({"B", "A", "Corvane VEXA Mini"}));
    // The uid in the log is the location written in decimal.
    EXPECT_TRUE (log.hasLine ("UacLib Adding device with uid " + juce::String (0x01100000) + " (A)"));
    EXPECT_TRUE (log.hasLine ("Corvane Devices Adding device with uid 517 (Corvane VEXA Mini)"));
    EXPECT_TRUE (log.hasLine ("Initialised device: B"));

    auto* a = published (juce::String (0x01100000));
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->tree[IDs::name].toString(), "A");
    EXPECT_EQ ((int) a->tree[IDs::pid], testUacProductId);
    EXPECT_EQ (a->tree[IDs::version].toString(), "1.1.4");
    EXPECT_EQ (a->tree[IDs::minVersion].toString(), "1.0.0");
    EXPECT_TRUE (a->tree.hasProperty (IDs::key));
    // The compact interface is looked up by the text "517".
    EXPECT_NE (manager->getInterface (juce::String (compactUid)), nullptr);
    EXPECT_EQ (manager->getPendingCount(), 0u);
}

TEST_F (UsbDeviceManagerTest, RetriesABusyDeviceAndIgnoresUnregisteredKinds)
{
    auto* busy = plugUac ("Busy", 0x01100000);
    // Two exclusive-access results make the first two opens fail; the third, after retry delays,
    // succeeds.
    busy->scriptOpenResults ({UacLib::ReturnStatus::exclusiveAccess, UacLib::ReturnStatus::exclusiveAccess});

    // The compact device seen by the USB Audio Class layer has no kind-0 registration.
    plugUac ("Mini as audio device", 0x01300000, compactProductId);
    start();

    ASSERT_TRUE (pumpUntil ([this] { return inits() == 1; }));
    // Three opens means two failures and one success, with no extra open after the success.
    EXPECT_EQ (busy->getOpenCount(), 3);
    EXPECT_EQ (recorder.added, juce::StringArray ({"Busy"}));
    // A product id with no registration for its kind is skipped without any log line naming it.
    EXPECT_FALSE (log.contains ("Mini as audio device"));
}

TEST_F (UsbDeviceManagerTest, ADeviceUnpluggedWhileQueuedNeverAppears)
{
    start (longDelayMs);
    plugUac ("Gone", 0x01100000);
    bus->plug (compact, 2, 5);
    // The long arrival delay keeps both devices pending, so the unplugging below happens while
    // they are still queued.
    ASSERT_TRUE (pumpUntil ([this] { return manager->getPendingCount() == 2; }));

    usbDevices.removeDevice (listed ("Gone"));
    bus->unplug (compact);
    ASSERT_TRUE (pumpUntil ([this] { return manager->getPendingCount() == 0; }));

    // Devices removed from the queue are never opened, so listeners hear neither an addition nor a
    // removal.
    EXPECT_TRUE (manager->getDevices().empty());
    EXPECT_TRUE (recorder.added.isEmpty());
    EXPECT_TRUE (recorder.removed.isEmpty());
}

TEST_F (UsbDeviceManagerTest, OneUidIsQueuedAndPublishedOnce)
{
    plugUac ("First", 0x01100000);
    // Although the arrival delay is long, First is present at start and goes through the 10 ms
    // startup delay.
    start (longDelayMs);
    ASSERT_TRUE (pumpUntil ([this] { return inits() == 1; }));

    // Reported again under a published uid: logged, not queued.
    plugUac ("Again", 0x01100000);
    EXPECT_TRUE (log.hasLine ("Device with uid " + juce::String (0x01100000) + " is already published"));

    // Two arrivals under one uid while queued: the second is not queued.
    plugUac ("Twin 1", 0x01500000);
    plugUac ("Twin 2", 0x01500000);
    EXPECT_TRUE (log.hasLine ("Device with uid " + juce::String (0x01500000) + " is already queued"));
    // Only Twin 1 is pending; the published device stays the only one.
    EXPECT_EQ (manager->getPendingCount(), 1u);
    EXPECT_EQ (manager->getDevices().size(), 1u);
}

TEST_F (UsbDeviceManagerTest, ACompactDevicePresentAtStartDelaysTheUacQueue)
{
    plugUac ("A", 0x01100000);
    bus->plug (compact, 2, 5);
    start (longDelayMs);

    // The compact device's report arrives after init() and restarts the wait with the running
    // delay, which also holds the device init() queued.
    ASSERT_TRUE (pumpUntil ([this] { return manager->getPendingCount() == 2; }));
    // Past every short delay (the retry's among them) that a wrongly restarted wait would use.
    ASSERT_TRUE (pumpPastDelay (300));
    // No device opened during 300 ms of pumping, so the wait in effect is the long one.
    EXPECT_EQ (inits(), 0);
    EXPECT_EQ (manager->getPendingCount(), 2u);
}

TEST_F (UsbDeviceManagerTest, RemovalTellsListenersOnceAndNoCommandReachesTheGoneInterface)
{
    plugUac ("A", 0x01100000);
    bus->plug (compact, 2, 5);
    start();
    ASSERT_TRUE (pumpUntil ([this] { return inits() == 2; }));

    // The keys are read now, because published() cannot find either device after it is unplugged.
    const int uacKey = published (juce::String (0x01100000))->tree[IDs::key];
    const int compactKey = published (juce::String (compactUid))->tree[IDs::key];
    dispatch (uacKey);
    EXPECT_EQ (InterfaceJournal::commandRuns(), 1);

    usbDevices.removeDevice (listed ("A"));
    bus->unplug (compact);
    // Listeners are told first; the device list empties and the interface is destroyed later, so
    // the second wait checks both.
    ASSERT_TRUE (pumpUntil ([this] { return recorder.removed.size() == 2; }));
    ASSERT_TRUE (pumpUntil (
        [this] { return manager->getDevices().empty() && InterfaceJournal::events().contains ("destroy A"); }));

    EXPECT_EQ (recorder.removed, juce::StringArray ({"A", "Corvane VEXA Mini"}));
    EXPECT_TRUE (InterfaceJournal::events().contains ("destroy A"));
    EXPECT_TRUE (manager->getDevices().empty());
    EXPECT_EQ (manager->getInterface (juce::String (compactUid)), nullptr);

    // Neither key reaches a handler after removal, so the count stays at the 1 from before the
    // unplug.
    dispatch (uacKey);
    dispatch (compactKey);
    EXPECT_EQ (InterfaceJournal::commandRuns(), 1);
}

TEST_F (UsbDeviceManagerTest, ACreateFunctionReturningNothingLeavesTheDeviceClosedAndUnpublished)
{
    InterfaceJournal::createNothing() = true;
    auto* device = plugUac ("Refused", 0x01100000);
    start();

    // An open count of 1 shows the refused device is not retried.
    ASSERT_TRUE (pumpUntil ([&] { return device->getOpenCount() == 1 && manager->getPendingCount() == 0; }));
    EXPECT_EQ (device->getStatus(), 1);
    EXPECT_TRUE (manager->getDevices().empty());
}

TEST_F (UsbDeviceManagerTest, AnInterfaceThatFailsToBuildIsDroppedAndTheDeviceRetried)
{
    // The same scenario runs for each kind in one fixture; resetting the manager and unplugging
    // between rounds lets the second round start from nothing while the registrations remain.
    for (const bool compactDevice : {false, true})
    {
        InterfaceJournal::events().clear();
        InterfaceJournal::createThrows() = true;

        if (compactDevice)
            bus->plug (compact, 2, 5);
        else
            plugUac ("A", 0x01100000);

        start();
        // The throwing create produces no init, and createThrows is cleared by then, so the single
        // init is the retried device's.
        ASSERT_TRUE (pumpUntil ([this] { return inits() == 1; })) << compactDevice;
        EXPECT_TRUE (log.contains ("half built"));
        EXPECT_EQ (manager->getDevices().size(), 1u);
        EXPECT_EQ (recorder.added.size(), 1);

        manager.reset();
        recorder.added.clear();

        if (compactDevice)
            bus->unplug (compact);
        else
            usbDevices.removeDevice (listed ("A"));
    }
}

TEST_F (UsbDeviceManagerTest, AnInitThatThrowsLeavesNoCommandBehindAndTheRetriedDeviceWorks)
{
    for (const bool compactDevice : {false, true})
    {
        SCOPED_TRACE (compactDevice ? "compact" : "USB Audio Class");
        InterfaceJournal::events().clear();
        InterfaceJournal::commandRuns() = 0;
        InterfaceJournal::initThrows() = true;

        if (compactDevice)
            bus->plug (compact, 2, 5);
        else
            plugUac ("A", 0x01100000);

        start();
        // Two inits: the first registers its handler and throws, and the retry succeeds and is
        // published once.
        ASSERT_TRUE (pumpUntil ([this] { return inits() == 2 && manager->getDevices().size() == 1; }));
        EXPECT_TRUE (log.contains ("init failed"));

        // The failed device was given the key before the retried one.
        const int key = manager->getDevices().front()->tree[IDs::key];
        // The failed interface got key - 1; a dispatch to it runs nothing, so its handler was
        // removed.
        dispatch (key - 1);
        EXPECT_EQ (InterfaceJournal::commandRuns(), 0);
        dispatch (key);
        EXPECT_EQ (InterfaceJournal::commandRuns(), 1);

        manager.reset();
        recorder.added.clear();

        if (compactDevice)
            bus->unplug (compact);
        else
            usbDevices.removeDevice (listed ("A"));
    }
}

TEST_F (UsbDeviceManagerTest, ACompactDeviceErrorStopsItsInterfaceAndKeepsItPublished)
{
    bus->plug (compact, 2, 5);
    start();
    ASSERT_TRUE (pumpUntil ([this] { return inits() == 1; }));

    // A copy is taken, so the call below does not depend on the journal keeping it.
    auto onError = InterfaceJournal::lastErrorFunction();
    ASSERT_NE (onError, nullptr);
    auto* device = InterfaceJournal::lastCompactDevice();

    // The error function may be called on any thread; it logs and posts the stop.
    std::thread other ([&] { onError (device, CorvaneDevices::DeviceException ("boom")); });
    other.join();
    EXPECT_TRUE (log.hasLine ("Exception caught from Corvane VEXA Mini device: boom"));
    ASSERT_TRUE (pumpUntil ([] { return InterfaceJournal::events().contains ("stop Corvane VEXA Mini"); }));
    // After the error the device is stopped but stays in the published list.
    EXPECT_EQ (manager->getDevices().size(), 1u);
}

TEST_F (UsbDeviceManagerTest, DestructionClosesInterfacesAndDropsTheirCommandsWithoutTellingListeners)
{
    plugUac ("A", 0x01100000);
    bus->plug (compact, 2, 5);
    start();
    ASSERT_TRUE (pumpUntil ([this] { return inits() == 2; }));
    const int key = published (juce::String (0x01100000))->tree[IDs::key];

    // Destroying the manager closes every interface and drops their handlers, but tells listeners
    // of no removal.
    manager.reset();

    EXPECT_TRUE (InterfaceJournal::events().contains ("close A"));
    EXPECT_TRUE (InterfaceJournal::events().contains ("close Corvane VEXA Mini"));
    EXPECT_TRUE (recorder.removed.isEmpty());
    dispatch (key);
    EXPECT_EQ (InterfaceJournal::commandRuns(), 0);
}

TEST (UsbDeviceManagerVersion, ReleaseNumbersBecomeVersionTexts)
{
    // The high byte is the major number and the low byte holds minor and patch as nibbles: 0x1203
    // gives 0x12 = 18, then 0 and 3, and 0xFFFF gives 255.15.15.
    const std::pair<uint16_t, const char*> cases[] = {
        {0x0114, "1.1.4"}, {0x1203, "18.0.3"}, {0x0A05, "10.0.5"}, {0x0000, "0.0.0"}, {0xFFFF, "255.15.15"}};

    for (const auto& [release, text] : cases)
        EXPECT_EQ (UsbDeviceManager::versionText (release), text) << release;
}
} // namespace
