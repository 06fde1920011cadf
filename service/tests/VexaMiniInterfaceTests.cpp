/*
 * Tests the compact "VEXA Mini" interface in two ways: through the real UsbDeviceManager over a
 * simulated vendor bus that publishes to a loopback client, and by initialising it directly over
 * an open device with a chosen firmware version. The fixture sets up the simulated device and
 * plugs it in. A subclass can arm failures in beforeStart before the manager starts with short
 * delays. The fixture then waits until one device is listed and takes its interface. Meter frames
 * sent by the server reach a client handler that keeps the test's marker frames apart from real
 * ones. Transfer counts come from the device's journal, by request code and direction. UpdaterStub
 * counts updater launches by their log line, and FirmwareCheck builds and initialises an interface
 * in its constructor.
 */
#include "CompactTestDevice.h"
#include "ServiceTestHelpers.h"

#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "Device/USB/Common/FirmwareUpdateLauncher.h"
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"
#include "Device/USB/Common/UsbDeviceManager.h"
#include "Device/USB/Common/VectorConverter.h"
#include "Device/USB/VexaMini/VexaMiniUsbDeviceInterface.h"
#include "UI/DisplayAvailability.h"
#include "commands/CommandManager.h"
#include "controller/NetworkController.h"
#include "devices/Device.h"
#include "messages/MeterDataMessage.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/XErrorTolerance.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"
#include "testing/uac/PollingClockPump.h"
#include "testing/vendor/SimulatedCompactControls.h"
#include "usb/UsbDevices.h"

#include <DeviceException.h>

#include <gtest/gtest.h>

#include <libusb.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Lists the children's types in tree order, so a test can check a layout against one array.
juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;

    for (const auto& child : tree)
        types.add (child.getType().toString());

    return types;
}

/** Points the firmware updater at a folder without one and counts quits: a launch shows as the
    log line "Firmware updater not found: ...". */
struct UpdaterStub
{
    // Saves the launcher hooks so the destructor can restore them once the stub goes out of scope.
    UpdaterStub()
        : previousFile (FirmwareUpdateLauncher::applicationFile)
        , previousQuit (FirmwareUpdateLauncher::quit)
    {
        // The path is inside an empty temporary home, so no updater is found there and each launch
        // attempt logs "Firmware updater not found: ".
        FirmwareUpdateLauncher::applicationFile = [this]
        { return home.getFolder().getChildFile ("CorvaneDeviceManager.app/CorvaneDeviceManager"); };
        FirmwareUpdateLauncher::quit = [this] { ++quits; };
    }

    ~UpdaterStub()
    {
        FirmwareUpdateLauncher::applicationFile = previousFile;
        FirmwareUpdateLauncher::quit = previousQuit;
    }

    // Counts launch attempts as log lines that start with the not-found message; two attempts give
    // 2.
    int launches() const
    {
        int count = 0;

        for (const auto& line : log.lines())
            count += line.startsWith ("Firmware updater not found: ") ? 1 : 0;

        return count;
    }

    ScopedTemporaryHome home;
    LogCapture log;
    std::function<juce::File()> previousFile;
    std::function<void()> previousQuit;
    int quits = 0;
};

/** Counts property-change notifications of one property. */
struct PropertyCounter : juce::ValueTree::Listener
{
    PropertyCounter (juce::ValueTree treeToWatch, juce::Identifier propertyToCount)
        : tree (std::move (treeToWatch))
        , property (std::move (propertyToCount))
    {
        tree.addListener (this);
    }

    ~PropertyCounter() override { tree.removeListener (this); }

    // Each notification for the watched property is counted, including one sent while the value
    // stays the same.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override
    {
        count += changed == property ? 1 : 0;
    }

    juce::ValueTree tree;
    juce::Identifier property;
    int count = 0;
};

/** Appends every device the manager lists to the test publisher's `Devices`. */
struct Publishing : shared::DeviceManager::Listener
{
    // Mirrors the manager's device list into the publisher's Devices, so tests can check that a
    // stopped device is still published.
    explicit Publishing (TestDevicePublisher& publisherToUse)
        : publisher (publisherToUse)
    {
    }

    void deviceAdded (shared::Device* d) override { publisher.getDevices().appendChild (d->tree, nullptr); }
    void deviceRemoved (shared::Device* d) override { publisher.getDevices().removeChild (d->tree, nullptr); }

    TestDevicePublisher& publisher;
};

/** The real device manager over a simulated bus holding the compact device "corvane VEXA Mini",
    publishing to a loopback client that collects meter frames. */
class VexaMiniInterfaceTest : public ::testing::Test
{
protected:
    // Request codes of the simulated device's vendor transfers, matched against journal records
    // and passed to failTransfers.
    static constexpr uint8_t parameterRequest = 1;
    static constexpr uint8_t changeRequest = 3;
    static constexpr uint8_t meterRequest = 4;

    void SetUp() override
    {
        // The handler is registered before the pair starts so that no early frame is missed; it
        // captures this, so TearDown clears it.
        pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (
            [this] (const shared::messages::MeterDataMessage<107>& frame)
            {
                if (frame.deviceKey == markerFrameKey)
                    ++markerFrames;
                else
                    frames.push_back (frame);
            });
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());

        // "S123" padded with NUL bytes.
        SimulatedCompactPopulation::populate (*compact.simulated);
        SimulatedCompactControls::addDefaults (*compact.simulated);
        compact.simulated->setParameter (0, 0, 1, {'S', '1', '2', '3', 0, 0, 0, 0});
        // Two pre levels and three post levels; the Meters tree reports these counts, 2 and 3.
        compact.simulated->setMeterLevels (0, {5, 65535});
        compact.simulated->setMeterLevels (1, {1, 2, 3});
        compact.bus->plug (compact.simulated, 2, 5);
        // Called after plugging in, so failures a subclass arms are already in place for the
        // manager's first transfers.
        beforeStart();

        UsbDeviceManager::Options options;
        options.usbDevices = &usbDevices;
        // The vendor layer is started on a session of the simulated bus, so the compact device is
        // found there.
        options.startVendorLayer = [this] (std::vector<CorvaneDevices::VidPid> filter,
                                           UsbDeviceManager::VendorReport added, UsbDeviceManager::VendorReport removed)
        {
            return CorvaneDevices::UsbDeviceManager::tryToStart (compact.bus->createSession(), std::move (filter),
                                                                 std::move (added), std::move (removed),
                                                                 std::chrono::milliseconds (5));
        };
        options.startupArrivalDelayMs = 10;
        options.arrivalDelayMs = 20;
        options.retryDelayMs = 20;
        manager = std::make_unique<UsbDeviceManager> (pair.getServer(), &commands, options);
        manager->addListener (&publishing);
        manager->init();
        // The device appears asynchronously after the arrival delay, so the test pumps messages
        // until the manager lists it.
        ASSERT_TRUE (pumpUntil ([this] { return manager->getDevices().size() == 1; }));
        tree = manager->getDevices().front()->tree;
        // The interface is looked up by the tree's uid. The dynamic_cast gives null if a different
        // interface type answers, and the assert then stops the test.
        interface = dynamic_cast<VexaMiniUsbDeviceInterface*> (manager->getInterface (tree[IDs::uid].toString()));
        ASSERT_NE (interface, nullptr);
    }

    /** Runs after the device is plugged in, before the manager starts. */
    virtual void beforeStart() {}

    void TearDown() override
    {
        // The manager goes first, stopping its devices; then the handler, which captures this, is
        // cleared before the fixture is destroyed.
        manager.reset();
        pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (nullptr);
    }

    // Bit 0x80 of bmRequestType is the USB direction bit, set for device-to-host transfers. For
    // example, request 3 with requestType 0xC0 counts as an IN read.
    size_t count (uint8_t request, bool in) const
    {
        size_t n = 0;

        for (const auto& record : compact.simulated->getJournal())
            if (record.request == request && ((record.requestType & 0x80) != 0) == in)
                ++n;

        return n;
    }

    // The volume parameter of the first output, which stands for the master volume in these tests.
    juce::ValueTree masterVolume() const
    {
        return tree.getChildWithName (IDs::State)
            .getChildWithName (IDs::Outputs)
            .getChild (0)
            .getChildWithProperty (IDs::name, IDs::volume);
    }

    ControllerPair pair;
    TestDevicePublisher publisher{pair.getServer()};
    Publishing publishing{publisher};
    std::vector<shared::messages::MeterDataMessage<107>> frames;
    int markerFrames = 0; ///< the test's own frames (passMarkerFrame), kept out of `frames`
    shared::CommandManager commands{pair.getServer().getMessageHandlers()};
    UacLib::UsbDevices usbDevices{nullptr};
    // Vendor 0x6B3E and product 0x0013 pack into 0x6B3E0013 as the VID/PID. The product string
    // gives the name "VEXAMini" once the maker and spaces are dropped.
    struct
    {
        std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
        std::shared_ptr<SimulatedCompactDevice> simulated =
            std::make_shared<SimulatedCompactDevice> (0x6B3E, 0x0013, 0x0100, "corvane VEXA Mini");
    } compact;
    LogCapture log;
    ScopedTemporaryHome home;
    std::unique_ptr<UsbDeviceManager> manager;
    juce::ValueTree tree;
    VexaMiniUsbDeviceInterface* interface = nullptr;
};

TEST (VexaMiniUsbDeviceInterface, IdentityRegistrationAndMeterConversion)
{
    // The registry key pairs the VID/PID with an interface kind; only kind 1 is registered for
    // this device.
    EXPECT_TRUE (UsbDeviceInterfaceFactory::isRegistered ({0x6B3E0013u, 1}));
    EXPECT_FALSE (UsbDeviceInterfaceFactory::isRegistered ({0x6B3E0013u, 0}));

    // Without a device the VID/PID reads as all ones and the release number as 0. Close returns
    // normally.
    VexaMiniUsbDeviceInterface bare (nullptr, nullptr);
    EXPECT_EQ (bare.getVidPid(), 0xFFFFFFFFu);
    EXPECT_EQ (bare.getDeviceReleaseNumber(), 0);
    EXPECT_EQ (bare.getDeviceType(), 1);
    EXPECT_EQ (bare.getMinimumFirmwareVersion(), "1.0.0");
    bare.close();

    // Each value becomes one array element; an empty vector becomes an empty array, not a void
    // var.
    EXPECT_EQ (VectorConverter<unsigned short>::toVar ({0, 7, 65535}), juce::var (juce::Array<juce::var>{0, 7, 65535}));
    EXPECT_EQ (VectorConverter<unsigned short>::toVar ({}), juce::var (juce::Array<juce::var>()));
}

TEST_F (VexaMiniInterfaceTest, PublishesItsTreeInOrderAndSendsBothMeterGroupsOnEveryTick)
{
    EXPECT_EQ (interface->getName(), "VEXAMini");
    EXPECT_EQ (tree[IDs::name].toString(), "VEXAMini");
    EXPECT_EQ (interface->getVidPid(), 0x6B3E0013u);
    EXPECT_EQ (tree[IDs::serialNumber].toString(), "S123");
    EXPECT_EQ (childTypes (tree), juce::StringArray ({"CMDs", "Meters", "VMs", "Presets", "State"}));

    const auto state = tree.getChildWithName (IDs::State);
    EXPECT_EQ (childTypes (state), juce::StringArray ({"RoomCorrection", "Routers", "Outputs", "Profiles"}));
    const auto roomCorrection = state.getChildWithName (IDs::RoomCorrection);
    EXPECT_EQ (roomCorrection.getChild (roomCorrection.getNumChildren() - 1).getType(), IDs::MasterInput);
    const auto routers = state.getChildWithName (IDs::Routers);
    ASSERT_EQ (routers.getNumChildren(), 1);
    EXPECT_EQ (routers.getChild (0)[IDs::name].toString(), "DSP Router");

    const auto cmds = tree.getChildWithName (IDs::CMDs);
    juce::Array<int> commandIds;

    for (const auto& command : cmds)
        commandIds.add ((int) command[IDs::value]);

    // LaunchDfu (13) comes first, and the other commands follow in registration order rather than
    // numeric order.
    EXPECT_EQ (commandIds, juce::Array<int> ({13, 2, 3, 4, 6, 7, 5}));
    EXPECT_EQ (cmds.getChild (0)[IDs::name].toString(), "LaunchDfu");

    const auto meters = tree.getChildWithName (IDs::Meters);
    ASSERT_EQ (meters.getNumChildren(), 2);
    EXPECT_EQ (meters.getChild (0)[IDs::name].toString(), "Pre PPM");
    EXPECT_EQ ((int) meters.getChild (0)[IDs::key], 0);
    EXPECT_EQ ((int) meters.getChild (0)[IDs::count], 2);
    EXPECT_EQ (meters.getChild (1)[IDs::name].toString(), "Post PPM");
    EXPECT_EQ ((int) meters.getChild (1)[IDs::key], 1);
    EXPECT_EQ ((int) meters.getChild (1)[IDs::count], 3);
    EXPECT_EQ (meters.getChild (1).getChild (2)[IDs::name].toString(), "SUB");

    // Waiting for three frames means several polling ticks have passed, and every frame carries
    // both meter groups.
    ASSERT_TRUE (pumpUntil ([this] { return frames.size() >= 3; }));
    const auto& frame = frames.back();
    EXPECT_EQ (frame.deviceKey, (int) tree[IDs::key]);
    ASSERT_EQ (frame.values.size(), 2u);
    EXPECT_EQ (frame.values[0], juce::var (juce::Array<juce::var>{5, 65535}));
    EXPECT_EQ (frame.values[1], juce::var (juce::Array<juce::var>{1, 2, 3}));

    // A failed meter read is a device error: that tick still sends, with the failed group's
    // buffer as it was; then the device stops.
    compact.simulated->failTransfers (meterRequest, LIBUSB_ERROR_PIPE, 1);
    compact.simulated->setMeterLevels (0, {9, 9});
    compact.simulated->setMeterLevels (1, {4, 4, 4});
    ASSERT_TRUE (pumpUntil ([this] { return log.hasLine ("Vexa Mini Stopping"); }));

    // Frames of earlier ticks can still be on their way over the loopback link: the failing
    // tick's frame is the only one that can carry the new post levels, and none follows it.
    const juce::var newPostLevels (juce::Array<juce::var>{4, 4, 4});
    ASSERT_TRUE (pumpUntil ([this, &newPostLevels]
                            { return !frames.empty() && frames.back().values.size() == 2 &&
                                     frames.back().values[1] == newPostLevels; }));
    // The pre group keeps {5, 65535} because the one failed transfer is its read; the post group's
    // read in the same tick succeeds with {4, 4, 4}.
    EXPECT_EQ (frames.back().values[0], juce::var (juce::Array<juce::var>{5, 65535}));
}

TEST_F (VexaMiniInterfaceTest, FrontPanelChangesArriveWithoutWriteBackAndStopEndsPollingButNotWrites)
{
    // A change made on the device's front panel is picked up by polling and shown as -10 on the
    // master volume, without sending a parameter write back.
    const auto writes = count (parameterRequest, false);
    compact.simulated->changeOnDevice (5, 0, 3, {0x00, 0xF6, 0, 0});
    ASSERT_TRUE (pumpUntil ([this] { return std::abs ((float) masterVolume()[IDs::value] + 10.0f) < 1.0e-6f; }));
    EXPECT_EQ (count (parameterRequest, false), writes);

    // After stop, no more change or meter reads are made. Writes from the tree still go to the
    // device, as the end of this test shows.
    interface->stop();
    EXPECT_TRUE (log.hasLine ("Vexa Mini Stopping"));
    EXPECT_FALSE (interface->getSynchroniser().isTimerRunning());
    const auto changeReads = count (changeRequest, true);
    const auto meterReads = count (meterRequest, true);
    // Frames of the ticks before the stop may still be on their way over the loopback link; they
    // are in once a frame sent after the stop from the same socket is.
    ASSERT_TRUE (passMarkerFrame (pair.getServer(), markerFrames));
    const auto framesAfterStop = frames.size();
    // A poller still running would have sent by the next polling period, and its frame would have
    // come before the next marker.
    ASSERT_TRUE (pumpPastPollingPeriod (CorvaneDeviceSynchroniser::intervalMs));
    ASSERT_TRUE (passMarkerFrame (pair.getServer(), markerFrames));
    EXPECT_EQ (frames.size(), framesAfterStop);
    EXPECT_EQ (count (changeRequest, true), changeReads);
    EXPECT_EQ (count (meterRequest, true), meterReads);

    // This change is made after stop, so polling never sees it and the tree keeps -10.
    compact.simulated->changeOnDevice (5, 0, 3, {0x00, 0xEC, 0, 0});
    ASSERT_TRUE (pumpPastPollingPeriod (CorvaneDeviceSynchroniser::intervalMs));
    EXPECT_FLOAT_EQ ((float) masterVolume()[IDs::value], -10.0f);

    // Setting the tree value writes to the device right away, even though the device was stopped.
    masterVolume().setProperty (IDs::value, -30.0, nullptr);
    EXPECT_EQ (compact.simulated->getParameter (5, 0, 3), std::vector<uint8_t> ({0x00, 0xE2, 0xFF, 0xFF}));
}

TEST_F (VexaMiniInterfaceTest, AVendorExceptionStopsThatDeviceWhichStaysPublished)
{
    // One IO failure on a change read raises a vendor exception. The manager logs it with the
    // product string, stops this device and keeps it listed.
    compact.simulated->failTransfers (changeRequest, LIBUSB_ERROR_IO, 1);
    ASSERT_TRUE (pumpUntil ([this] { return log.hasLine ("Vexa Mini Stopping"); }));
    EXPECT_TRUE (log.all().contains ("Exception caught from corvane VEXA Mini device: ")) << log.all();
    EXPECT_FALSE (interface->getSynchroniser().isTimerRunning());
    EXPECT_EQ (manager->getDevices().size(), 1u);
    EXPECT_EQ (publisher.getDevices().getNumChildren(), 1);
}

/** The same device, whose first thirty parameter requests fail while the interface starts. */
class VexaMiniFailingStartTest : public VexaMiniInterfaceTest
{
protected:
    // Thirty failures are armed before the manager starts, so they cover the interface's start-up
    // reads.
    void beforeStart() override { compact.simulated->failTransfers (parameterRequest, LIBUSB_ERROR_IO, 30); }
};

TEST_F (VexaMiniFailingStartTest, FailingStartUpReadsStopTheDeviceOnce)
{
    ASSERT_TRUE (pumpUntil ([this] { return log.hasLine ("Vexa Mini Stopping"); }));
    ASSERT_TRUE (pumpPastPollingPeriod (CorvaneDeviceSynchroniser::intervalMs));

    int stops = 0;

    for (const auto& line : log.lines())
        stops += line == "Vexa Mini Stopping" ? 1 : 0;

    // However many start-up reads fail, "Vexa Mini Stopping" is logged only once and the device
    // stays listed.
    EXPECT_EQ (stops, 1);
    EXPECT_FALSE (interface->getSynchroniser().isTimerRunning());
    EXPECT_EQ (manager->getDevices().size(), 1u);
}

TEST_F (VexaMiniInterfaceTest, CommandThirteenLaunchesTheUpdater)
{
    // The stub is made after SetUp, so only this command's launch attempt goes through its hooks
    // and log.
    UpdaterStub updater;
    shared::messages::CommandMessage<106> message;
    message.deviceKey = (int) tree[IDs::key];
    message.commandId = 13;
    message.value = juce::Array<juce::var>{1, 2};
    commands.dispatchCommand (message);
    EXPECT_EQ (updater.launches(), 1);
}

/** The compact interface initialised directly over an open device whose firmware version the
    test names. */
struct FirmwareCheck
{
    // The constructor runs the whole set-up in order: default controls, then version, serial and
    // key on the tree, then an interface whose error callback collects messages, then init.
    explicit FirmwareCheck (const juce::String& version)
    {
        SimulatedCompactControls::addDefaults (*compact.simulated);
        device.tree.setProperty (IDs::version, version, nullptr).setProperty (IDs::minVersion, "1.0.0", nullptr);
        device.tree.setProperty (IDs::serialNumber, "S123", nullptr);
        // The device manager keys every device before its interface's init registers commands.
        device.tree.setProperty (IDs::key, 0, nullptr);
        interface = std::make_unique<VexaMiniUsbDeviceInterface> (
            compact.device, [this] (CorvaneDevices::Device*, const std::exception& e) { errors.add (e.what()); });
        // The counter watches only during init and is removed when this scope ends, so
        // serialNotifications counts init's serial updates alone.
        PropertyCounter serial (device.tree, IDs::serialNumber);
        interface->init (device, &commands, broadcaster);
        serialNotifications = serial.count;
    }

    // Declared first, so the hooks are in place before the interface exists and are restored only
    // after it is destroyed; the interface, declared later, is also destroyed before the compact
    // device.
    UpdaterStub updater;
    CompactTestDevice compact;
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {7, corvane::network::NodeType::Server, "test", false, 0}};
    shared::CommandManager commands{controller.getMessageHandlers()};
    shared::Device device{"VEXAMini", "517"};
    corvane::network::MessageBroadcaster broadcaster;
    std::unique_ptr<VexaMiniUsbDeviceInterface> interface;
    juce::StringArray errors;
    int serialNotifications = 0;
};

TEST (VexaMiniFirmwareAlert, OldFirmwareShowsTheAlertSetsTheSerialAndBuildsNothingElse)
{
    if (DisplayAvailability::hasDisplay())
        tolerateXErrors();

    // "1" has fewer parts than "1.0.0" and still counts as older. The serial is still written, and
    // notified once although it was already "S123"; nothing else is built and polling never
    // starts.
    for (const auto* version : {"0.9.9", "1"})
    {
        SCOPED_TRACE (version);
        FirmwareCheck check (version);
        EXPECT_EQ (check.device.tree[IDs::serialNumber].toString(), "S123");
        EXPECT_EQ (check.serialNotifications, 1); // notified although unchanged
        EXPECT_EQ (check.device.tree.getNumChildren(), 0);
        EXPECT_FALSE (check.interface->getSynchroniser().isTimerRunning());

        const auto transfers = check.compact.simulated->getJournal().size();
        ASSERT_TRUE (pumpPastPollingPeriod (CorvaneDeviceSynchroniser::intervalMs));
        EXPECT_EQ (check.compact.simulated->getJournal().size(), transfers); // never polled

        // With a display the alert is a window the test can fetch; without one only its message is
        // logged.
        if (DisplayAvailability::hasDisplay())
        {
            auto* alert = check.interface->getFirmwareAlert();
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->getName(), "Vexa Firmware Update Required");
            EXPECT_EQ (check.updater.launches(), 0);
        }
        else
        {
            EXPECT_TRUE (check.updater.log.all().contains ("Press OK to perform a firmware update."));
        }
    }

    // A version equal to the minimum builds the full tree and starts polling, with no errors
    // reported.
    for (const auto* version : {"1.0.0", "1.2.3"})
    {
        SCOPED_TRACE (version);
        FirmwareCheck check (version);
        EXPECT_EQ (check.interface->getFirmwareAlert(), nullptr);
        EXPECT_EQ (childTypes (check.device.tree), juce::StringArray ({"CMDs", "Meters", "VMs", "Presets", "State"}));
        EXPECT_TRUE (check.interface->getSynchroniser().isTimerRunning());
        EXPECT_TRUE (check.errors.isEmpty());
    }
}

TEST (VexaMiniFirmwareAlert, DismissingStartsTheUpdaterAndDestroyingTheInterfaceDoesNot)
{
    if (!DisplayAvailability::hasDisplay())
        GTEST_SKIP() << "needs a display";

    tolerateXErrors();

    {
        FirmwareCheck check ("0.9.9");
        auto* alert = check.interface->getFirmwareAlert();
        ASSERT_NE (alert, nullptr);
        // Destroying the interface closes its alert without starting the updater.
        check.interface.reset(); // the alert closes with it
        EXPECT_TRUE (waitForNoModal());
        EXPECT_EQ (check.updater.launches(), 0);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    {
        FirmwareCheck check ("0.9.9");
        auto* alert = check.interface->getFirmwareAlert();
        ASSERT_NE (alert, nullptr);
        ASSERT_NE (alert->getNumButtons(), 0);
        // Clicking OK starts the updater; the launch shows up asynchronously as one not-found log
        // line.
        alert->triggerButtonClick ("OK");
        ASSERT_TRUE (pumpUntil ([&check] { return check.updater.launches() == 1; }));
    }
}
} // namespace
