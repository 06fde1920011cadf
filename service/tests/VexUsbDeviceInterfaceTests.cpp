/*
 * Tests the flagship USB interface over a simulated UAC device: its name taken from the product
 * string, the firmware gate that either shows an update alert or builds the device tree, command
 * 13 starting the updater, and saving and loading presets. The fixture plugs in and opens the
 * simulated device. It points FirmwareUpdateLauncher's file lookup at a temporary service bundle
 * and its quit hook at a counter, and puts both hooks back after the interface is gone. Tests call
 * init with a firmware version, then send commands through the CommandManager with runCommand.
 * Calling init again in one test first needs the old interface reset, and, if it built a tree, its
 * children and command handlers cleared.
 */
#include "ServiceTestHelpers.h"

#include "Device/USB/Common/FirmwareUpdateLauncher.h"
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"
#include "Device/USB/Vex/VexUsbDeviceInterface.h"
#include "UI/DisplayAvailability.h"
#include "commands/CommandManager.h"
#include "core/MessageClientMap.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/XErrorTolerance.h"
#include "testing/uac/PollingClockPump.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Set as the device tree's key and put in every command message, so dispatched commands reach the
// handlers this device's init registers.
constexpr int deviceKey = 5;

// Lists the children's types in tree order, so a test can check the top-level layout against one
// array.
juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;

    for (const auto& child : tree)
        types.add (child.getType().toString());

    return types;
}

/** The flagship's interface over the simulated device, initialised by hand with a chosen
    firmware version; the updater launcher points at a temporary service bundle. */
class VexInterfaceTest : public TemporaryHomeTest
{
protected:
    // The launcher hooks are saved before they are replaced, so the destructor can restore them
    // for tests that run later.
    VexInterfaceTest()
        : previousFile (FirmwareUpdateLauncher::applicationFile)
        , previousQuit (FirmwareUpdateLauncher::quit)
    {
        simulated = SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::flagship());
        EXPECT_EQ (list.getDeviceAtIndex (0)->open(), UacLib::ReturnStatus::success);
        service = home().getChildFile ("Apps/CorvaneDeviceManager.app/CorvaneDeviceManager");
        // The service executable has to exist; the updater is looked up beside its bundle, at
        // Apps/CorvaneDFU.app/CorvaneDFU under the same home.
        service.create();
        FirmwareUpdateLauncher::applicationFile = [this] { return service; };
        FirmwareUpdateLauncher::quit = [this] { ++quits; };
    }

    ~VexInterfaceTest() override
    {
        // The interface is reset before the hooks are restored, so anything it does while being
        // destroyed still goes through the test's hooks.
        interface.reset();
        FirmwareUpdateLauncher::applicationFile = previousFile;
        FirmwareUpdateLauncher::quit = previousQuit;
    }

    void init (const juce::String& version)
    {
        const auto factory =
            UsbDeviceInterfaceFactory::uacRegistry().find ({0x6B3E000Eu, UsbDeviceInterfaceFactory::uacKind});
        ASSERT_NE (factory, UsbDeviceInterfaceFactory::uacRegistry().end());
        interface = factory->second (list.getDeviceAtIndex (0));
        // The minimum version comes from the interface itself, so init compares the chosen version
        // against it: "1.1.3" is below "1.1.4" and gets the alert, while "1.1.4" builds the tree.
        // These properties must be set before init, which reads them.
        device.tree.setProperty (IDs::key, deviceKey, nullptr)
            .setProperty (IDs::version, version, nullptr)
            .setProperty (IDs::minVersion, interface->getMinimumFirmwareVersion(), nullptr);
        interface->init (device, &commands, broadcaster);
    }

    void installUpdater()
    {
        const auto executable = home().getChildFile ("Apps/CorvaneDFU.app/CorvaneDFU");
        ASSERT_TRUE (executable.getParentDirectory().createDirectory());
        // The updater is a shell script that exits at once, so launching it succeeds and does
        // nothing else.
        ASSERT_TRUE (executable.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n"));
        ASSERT_TRUE (executable.setExecutePermission (true));
    }

    // The handler runs inside dispatchCommand, so callers check its effects, such as the quit
    // count, right after this returns.
    void runCommand (int id, const juce::var& argument = {})
    {
        shared::messages::CommandMessage<106> message;
        message.deviceKey = deviceKey;
        message.commandId = id;
        message.value = argument;
        commands.dispatchCommand (message);
    }

    std::function<juce::File()> previousFile;
    std::function<void()> previousQuit;
    juce::File service;
    int quits = 0;
    LogCapture log;
    UacLib::UsbDevices list{nullptr};
    SimulatedUacDevice* simulated = nullptr;
    corvane::network::MessageClientMap map;
    shared::CommandManager commands{map};
    corvane::network::MessageBroadcaster broadcaster;
    shared::Device device{"VEXA", "17"};
    std::unique_ptr<UsbDeviceInterface> interface;
};

using VexFirmwareAlert = VexInterfaceTest;
} // namespace

TEST (VexUsbDeviceInterface, NamedAfterTheProductWithoutTheMakerAndSpaces)
{
    // The maker's name is dropped whatever its case, and spaces are removed: "CORVANE Vexa 2"
    // becomes "Vexa2". An empty product string gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"Corvane VEXA", "VEXA"}, {"corvane VEXA", "VEXA"}, {"CORVANE Vexa 2", "Vexa2"}, {"", ""}};

    for (const auto& [product, name] : cases)
        EXPECT_EQ (VexUsbDeviceInterface::nameFromProductString (product), name) << product;

    VexUsbDeviceInterface without (nullptr);
    EXPECT_EQ (without.getName(), "");
    EXPECT_EQ (without.getMinimumFirmwareVersion(), "1.1.4");
    EXPECT_EQ (without.getDeviceType(), 0);
}

TEST_F (VexFirmwareAlert, OldFirmwareShowsTheAlertAndBuildsNothing)
{
    if (DisplayAvailability::hasDisplay())
        tolerateXErrors();

    // "1.1" has fewer parts than the minimum "1.1.4" and still counts as older. Neither version
    // adds children, sends class requests or starts polling.
    for (const auto* version : {"1.1.3", "1.1"})
    {
        init (version);
        EXPECT_EQ (device.tree.getNumChildren(), 0) << version;
        EXPECT_EQ (simulated->countRequests (SimulatedUacRequestMatch::anyClassRequest()), 0u) << version;
        ASSERT_TRUE (pumpPastPollingPeriod (2 * UacLib::PollingTimer::intervalMs));
        EXPECT_EQ (simulated->countRequests (SimulatedUacRequestMatch::anyClassRequest()), 0u) << "no polling";

        // Destroyed while shown: the alert goes without starting the updater.
        interface.reset();
        EXPECT_TRUE (waitForNoModal());
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (quits, 0);
    }

    // Without a display the alert only logs its title and message, and there are no buttons to
    // click.
    if (!DisplayAvailability::hasDisplay())
    {
        EXPECT_TRUE (log.hasLine ("Vexa Firmware Update Required: Press OK to perform a firmware update."))
            << log.all();
        GTEST_SKIP() << "the alert's buttons need a display";
    }

    // "OK" without an updater: logged, the service keeps running.
    init ("1.1.3");
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Vexa Firmware Update Required");
    alert->triggerButtonClick ("OK");
    ASSERT_TRUE (pumpUntil ([this] { return log.contains ("Firmware updater not found: "); }));
    EXPECT_EQ (quits, 0);

    // "OK" with an updater beside the service's bundle: started, and the service quits.
    installUpdater();
    init ("1.1.3");
    alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    alert->triggerButtonClick ("OK");
    ASSERT_TRUE (pumpUntil ([this] { return quits == 1; }));
}

TEST_F (VexInterfaceTest, CurrentFirmwareBuildsTheTreeAndCommand13LaunchesTheUpdater)
{
    // "1.1.4" equals the minimum and builds the tree, just as the newer "1.2.0" does.
    for (const auto* version : {"1.2.0", "1.1.4"})
    {
        init (version);
        EXPECT_EQ (childTypes (device.tree), juce::StringArray ({"CMDs", "Meters", "VMs", "Presets", "State"}))
            << version;
        interface.reset();
        // Clearing children and handlers lets the next init start from an empty tree and a key
        // with no handlers.
        device.tree.removeAllChildren (nullptr);
        commands.removeHandlers (deviceKey);
    }

    init ("1.1.4");
    // With no updater beside the bundle, command 13 only logs and the service does not quit.
    runCommand (13);
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (log.contains ("Firmware updater not found: "));

    installUpdater();
    runCommand (13);
    EXPECT_EQ (quits, 1);
}

TEST_F (VexInterfaceTest, PresetCommandsTakeTheNameOrTheFirstElementOfAnArray)
{
    init ("1.1.4");
    // An array argument uses its first element as the preset name. The ".." name adds no preset,
    // so only two names remain, sorted because the order of children is not fixed.
    runCommand (0, juce::Array<juce::var>{"Mine"});
    runCommand (0, "Other");
    runCommand (0, "..");

    const auto presets = device.tree.getChildWithName (IDs::Presets);
    juce::StringArray names;

    for (const auto& preset : presets)
        names.add (preset[IDs::name].toString());

    names.sort (true);
    EXPECT_EQ (names, juce::StringArray ({"Mine", "Other"}));

    // Loading a preset merges its values into the live state and writes them to the device.
    auto inputs = device.tree.getChildWithName (IDs::State).getChildWithName (IDs::Inputs);
    // Polarity of input 3 is changed after "Mine" was saved, so loading "Mine" has to put back its
    // saved 0, both in the tree and in the simulated device's current value.
    auto polarity = inputs.getChild (3).getChildWithProperty (IDs::name, "plrty");
    polarity.setProperty (IDs::value, 1, nullptr);
    simulated->clearJournal();
    runCommand (1, juce::Array<juce::var>{"Mine"});
    EXPECT_EQ ((int) polarity[IDs::value], 0);
    EXPECT_EQ (simulated->getCurInt (58, 12, 3), 0);
}
