/*
 * Tests profile import and export on a device service's value-tree state. The fixture publishes a
 * Devices tree holding one Device built by makeDevice. It registers recording handlers for device
 * commands 2 and 4 and connects a ProfileImportManager to the command manager so that command 9
 * starts an import. Tests write profile files from edited copies of the device, dispatch command
 * 9, then drive the import by writing ProfileManagerDone the way the device reports progress, and
 * check values, slot flags, recorded commands and reported issue codes. Other tests cover version
 * comparison, positional child transfer through value models, and ProfileExportManager's
 * immediate, waiting and timed-out exports.
 */
#include "commands/CommandManager.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "profiles/ProfileEncryptor.h"
#include "profiles/ProfileExportManager.h"
#include "profiles/ProfileImportHandler.h"
#include "profiles/ProfileImportManager.h"
#include "profiles/ProfileKey.h"
#include "profiles/ProfileSerDes.h"
#include "profiles/ValueTreeTransfer.h"
#include "profiles/VersionCompatibility.h"
#include "testing/TemporaryFolder.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"

#include "testing/LogCapture.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include "testing/TemporaryHome.h"

using namespace shared;
using Issue = importExport::COMPATIBILITY_ISSUE_TYPE;
using Command = messages::CommandMessage<106>;

namespace
{
// The key chooses the value model by vmId, so it should match a VmIds entry; a key with no model
// (99 below) leaves the parameter out of value-model transfer.
juce::ValueTree param (const juce::String& name, const juce::var& value, int key)
{
    return juce::ValueTree (IDs::param)
        .setProperty (IDs::value, value, nullptr)
        .setProperty (IDs::key, key, nullptr)
        .setProperty (IDs::name, name, nullptr);
}

// The default value is set to the minimum, and the interval property is written only when one is
// given, as nameVm passes an empty var.
juce::ValueTree rangeVm (int vmId, const char* valType, juce::var min, juce::var max, juce::var interval)
{
    juce::ValueTree entry (IDs::key);
    entry.setProperty (IDs::min, min, nullptr)
        .setProperty (IDs::max, max, nullptr)
        .setProperty (IDs::defaultValue, min, nullptr);

    if (!interval.isVoid())
        entry.setProperty (IDs::interval, interval, nullptr);

    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr)
        .setProperty (IDs::valType, valType, nullptr)
        .setProperty (IDs::vmId, vmId, nullptr);
    vm.appendChild (entry, nullptr);
    return vm;
}

// Ids run consecutively from 1, so frequencyVm is 7; param keys and rangeVm ids both use these
// numbers.
enum VmIds
{
    volumeVm = 1,
    delayVm,
    nameVm,
    slotVm,
    doneVm,
    flagVm,
    frequencyVm
};

// Volume and delay are bound to volumeVm and delayVm, so imported values are snapped and clamped
// by those ranges.
juce::ValueTree channel (const juce::String& name, double volume, int delay)
{
    juce::ValueTree c (IDs::Channel);
    c.setProperty (IDs::name, name, nullptr);
    c.appendChild (param (IDs::volume, volume, volumeVm), nullptr);
    c.appendChild (param (IDs::delay, delay, delayVm), nullptr);
    return c;
}

// Both flags use flagVm's 0..1 range; SoundIdProfile starts false so an import that sets it on the
// target slot is visible.
juce::ValueTree profileSlot (int index, const juce::String& name)
{
    juce::ValueTree slot (IDs::Profile);
    slot.setProperty (IDs::index, index, nullptr);
    slot.appendChild (param (IDs::ProfileName, name, nameVm), nullptr);
    slot.appendChild (param (IDs::SoundIdProfile, false, flagVm), nullptr);
    slot.appendChild (param (IDs::ProfileValid, true, flagVm), nullptr);
    return slot;
}

/** A flagship-like `Device` tree: value models, two profile slots, three outputs, one EQ band. */
juce::ValueTree makeDevice (int productId = 14, const juce::String& firmware = "1.2.0", int key = 0)
{
    // The key property is what a command's deviceKey selects: the fixture's device has key 0,
    // which sendImport uses by default, and tests build devices with keys 5, 6 and 8 to reach
    // them.
    juce::ValueTree device (IDs::Device);
    device.setProperty (IDs::name, "VEXA", nullptr)
        .setProperty (IDs::uid, "336592896", nullptr)
        .setProperty (IDs::pid, productId, nullptr)
        .setProperty (IDs::version, firmware, nullptr)
        .setProperty (IDs::minVersion, "1.0.0", nullptr)
        .setProperty (IDs::key, key, nullptr);

    // These ranges decide the expected results: volume -127..6 with interval 0.1 turns -12.34 into
    // -12.3, and delay 0..100 turns 250 into 100.
    juce::ValueTree vms (IDs::VMs);
    vms.appendChild (rangeVm (volumeVm, "f", -127, 6, 0.1), nullptr);
    vms.appendChild (rangeVm (delayVm, "i", 0, 100, 1), nullptr);
    vms.appendChild (rangeVm (nameVm, "N4juce6StringE", 1, 31, {}), nullptr);
    vms.appendChild (rangeVm (slotVm, "i", -1, 31, 1), nullptr);
    vms.appendChild (rangeVm (doneVm, "i", 0, 2, 1), nullptr);
    vms.appendChild (rangeVm (flagVm, "i", 0, 1, 1), nullptr);
    vms.appendChild (rangeVm (frequencyVm, "f", 20, 20000, 1), nullptr);
    device.appendChild (vms, nullptr);

    // State's children are System, RoomCorrection, Profiles and Outputs in that order; the export
    // test expects only the last three, in that order.
    juce::ValueTree state (IDs::State);
    device.appendChild (state, nullptr);

    juce::ValueTree system (IDs::System);
    // Sample rate reuses delayVm, but the import test expects 48000 to survive because System is
    // not imported.
    system.appendChild (param (IDs::sampleRate, 48000, delayVm), nullptr);
    state.appendChild (system, nullptr);

    // Nesting is RoomCorrection, Channel index 0, Band index 0, then the freq parameter;
    // editIncomingProfile reaches freq through three getChild (0) calls and relies on this shape.
    juce::ValueTree room (IDs::RoomCorrection);
    juce::ValueTree band (IDs::Band);
    band.setProperty (IDs::index, 0, nullptr);
    band.appendChild (param (IDs::freq, 1000.0, frequencyVm), nullptr);
    room.appendChild (juce::ValueTree (IDs::Channel).setProperty (IDs::index, 0, nullptr), nullptr);
    room.getChild (0).appendChild (band, nullptr);
    state.appendChild (room, nullptr);

    // currentProfileKey ranges -1..31, which matches slots 32 and -2 being refused;
    // ProfileManagerDone ranges 0..2, the three states the tests write: 0 while waiting, 1 after a
    // switch, 2 once values are taken.
    juce::ValueTree profiles (IDs::Profiles);
    profiles.appendChild (param (IDs::currentProfileKey, 0, slotVm), nullptr);
    profiles.appendChild (param (IDs::ProfileManagerDone, 1, doneVm), nullptr);
    profiles.appendChild (profileSlot (0, "STUDIO"), nullptr);
    profiles.appendChild (profileSlot (1, "MIX ROOM"), nullptr);
    state.appendChild (profiles, nullptr);

    // Master starts at volume 0.0, which the import test expects to keep because master is
    // skipped.
    juce::ValueTree outputs (IDs::Outputs);
    outputs.appendChild (channel ("LEFT", -10.0, 0), nullptr);
    outputs.appendChild (channel ("RIGHT", -10.0, 0), nullptr);
    outputs.appendChild (channel ("Master", 0.0, 0), nullptr);
    state.appendChild (outputs, nullptr);
    return device;
}

juce::ValueTree state (juce::ValueTree device)
{
    return device.getChildWithName (IDs::State);
}

// The channel is chosen by its name property under Outputs, so "LEFT", "RIGHT" and "Master" must
// match channel names exactly.
juce::ValueTree outputParam (juce::ValueTree device, const juce::String& channelName, const juce::String& name)
{
    auto c = state (device).getChildWithName (IDs::Outputs).getChildWithProperty (IDs::name, channelName);
    return ValueTreeHelpers::getParameter (c, name, false);
}

juce::ValueTree profilesParam (juce::ValueTree device, const juce::String& name)
{
    auto profiles = state (device).getChildWithName (IDs::Profiles);
    return ValueTreeHelpers::getParameter (profiles, name, true);
}

/** The device service's side: a published `Devices` tree, the command manager, the import
    manager, and stand-ins for the device's own commands 2 and 4. */
class ProfileImport : public corvane::test::TemporaryHomeTest
{
protected:
    // The Devices version 1.3.5 is the service version that writeProfile copies into files and the
    // exporter writes (checked as "1.3.5" after export).
    void SetUp() override
    {
        devices.setProperty (IDs::version, "1.3.5", nullptr);
        // setDeviceServer runs before the device is appended; a device added afterwards gets
        // command 9 registered, as the Command9IsRegistered test shows for a second manager.
        manager.setDeviceServer (devices, &commandManager);
        devices.appendChild (device, nullptr);

        // Each handler records "id json", so command 4 with value [0] becomes "4 [0]" and command
        // 2 with ["FRESH MIX"] becomes the quoted form the tests compare.
        for (int id : {2, 4})
            commandManager.registerHandler (
                device, id, "device command",
                [this] (Command& c)
                { deviceCommands.add (juce::String (c.commandId) + " " + juce::JSON::toString (c.value, true)); });

        // The folder is removed in TearDown, so every test starts with no profile files.
        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** A profile file exported from a copy of the device, changed by `edit`. */
    juce::File writeProfile (const std::function<void (juce::ValueTree& root, juce::ValueTree& device)>& edit,
                             const juce::String& fileName = "profile.kvt")
    {
        // The root takes the service's properties, so its version is 1.3.5 unless an edit changes
        // it.
        juce::ValueTree root (IDs::Devices);
        root.copyPropertiesFrom (devices, nullptr);
        auto copy = device.createCopy();
        // Value models are dropped, as in an exported file, so an import has to use the target
        // device's own models.
        copy.removeChild (copy.getChildWithName (IDs::VMs), nullptr);
        root.appendChild (copy, nullptr);
        // The edit receives both the root and the device copy, so a test can change the file's
        // service version or the device's pid and firmware.
        edit (root, copy);

        auto file = folder.getChildFile (fileName);
        // The file is written with the same flag that the export test passes to
        // ProfileSerDes::deserialise.
        EXPECT_TRUE (ProfileSerDes::serialise (root, true, file));
        return file;
    }

    // Arguments are [profile name, file path, slot]; dispatching through the command manager goes
    // the same route as a client command to the device with that key.
    void sendImport (const juce::var& arguments, int deviceKey = 0)
    {
        Command command;
        command.commandId = 9;
        command.deviceKey = deviceKey;
        command.value = arguments;
        commandManager.dispatchCommand (command);
    }

    // The tests check results right after this call without pumping messages, so listeners on the
    // device tree react to this write at once.
    void deviceReportsDone (int value = 1)
    {
        profilesParam (device, IDs::ProfileManagerDone).setProperty (IDs::value, value, nullptr);
    }

    // Members are destroyed in reverse order, so manager goes before commandManager and devices.
    juce::File folder = corvane::test::createTemporaryFolder ("corvane-import");
    juce::ValueTree devices{IDs::Devices};
    juce::ValueTree device = makeDevice();
    corvane::network::MessageClientMap messageMap;
    CommandManager commandManager{messageMap};
    juce::Array<int> issues;
    juce::StringArray deviceCommands;
    // The file's service version must reach 1.1.1, and firmware minimums are given as
    // "pid:version". A file from version 1.0.9 or firmware 1.0.5 on product 14 is refused with
    // code 2.
    ProfileImportManager manager{"1.1.1", {"14:1.1.0", "19:0.0.14"}, [this] (Issue i) { issues.add (i); }};
};

/** The edits of a typical incoming profile. */
void editIncomingProfile (juce::ValueTree&, juce::ValueTree& d)
{
    outputParam (d, "LEFT", IDs::volume).setProperty (IDs::value, -12.34, nullptr);
    outputParam (d, "RIGHT", IDs::delay).setProperty (IDs::value, 250, nullptr);
    outputParam (d, "Master", IDs::volume).setProperty (IDs::value, -20.0, nullptr);
    state (d).getChildWithName (IDs::Outputs).appendChild (channel ("CENTER", -3.0, 5), nullptr);
    state (d)
        .getChildWithName (IDs::RoomCorrection)
        .getChild (0)
        .getChild (0)
        .getChild (0)
        .setProperty (IDs::value, 2500.0, nullptr);
    state (d).getChildWithName (IDs::System).getChild (0).setProperty (IDs::value, 96000, nullptr);
    // The SoundIdProfile flag is set on the slot the file marks active, and the import test
    // expects it on the target slot.
    auto slot = ProfileImportHandler::getActiveProfileParam (state (d));
    ValueTreeHelpers::getParameter (slot, IDs::SoundIdProfile, false).setProperty (IDs::value, true, nullptr);
}
} // namespace

TEST_F (ProfileImport, ImportIntoAnotherSlotWaitsForTheDeviceThenChangesOnlyAllowedValues)
{
    // Making RIGHT volume non-editable on the live device means the file's -40.0 for it must be
    // ignored.
    outputParam (device, "RIGHT", IDs::volume).setProperty (IDs::editable, false, nullptr);
    const auto file = writeProfile (
        [] (juce::ValueTree& r, juce::ValueTree& d)
        {
            editIncomingProfile (r, d);
            outputParam (d, "RIGHT", IDs::volume).setProperty (IDs::value, -40.0, nullptr);
            // An empty string as the source value must leave LEFT delay at its current 0.
            outputParam (d, "LEFT", IDs::delay).setProperty (IDs::value, "", nullptr);
        });

    // Slot 1 is not the current slot 0, so the import has to wait for the device to switch.
    sendImport (juce::Array<juce::var>{"Late Night", file.getFullPathName(), 1});

    // The slot is selected on the device; nothing is imported before it reports back.
    EXPECT_EQ ((int) profilesParam (device, IDs::currentProfileKey).getProperty (IDs::value), 1);
    // The manager has reset ProfileManagerDone to 0 and has not copied anything yet, so LEFT
    // volume is still -10.0.
    EXPECT_EQ ((int) profilesParam (device, IDs::ProfileManagerDone).getProperty (IDs::value), 0);
    EXPECT_EQ ((double) outputParam (device, "LEFT", IDs::volume).getProperty (IDs::value), -10.0);

    // Reporting 1 means the switch is done, and the file's values are copied into the device now.
    deviceReportsDone (1);

    EXPECT_NEAR ((double) outputParam (device, "LEFT", IDs::volume).getProperty (IDs::value), -12.3, 1.0e-9)
        << "values pass through the target's value model";
    EXPECT_EQ ((int) outputParam (device, "RIGHT", IDs::delay).getProperty (IDs::value), 100);
    EXPECT_EQ ((double) outputParam (device, "RIGHT", IDs::volume).getProperty (IDs::value), -10.0) << "not editable";
    EXPECT_EQ ((int) outputParam (device, "LEFT", IDs::delay).getProperty (IDs::value), 0) << "empty source value";
    EXPECT_EQ ((double) outputParam (device, "Master", IDs::volume).getProperty (IDs::value), 0.0)
        << "master is skipped";
    // CENTER exists only in the file; the device still has its three outputs.
    EXPECT_EQ (state (device).getChildWithName (IDs::Outputs).getNumChildren(), 3);
    EXPECT_EQ ((double) state (device)
                   .getChildWithName (IDs::RoomCorrection)
                   .getChild (0)
                   .getChild (0)
                   .getChild (0)
                   .getProperty (IDs::value),
               2500.0);
    EXPECT_EQ ((int) state (device).getChildWithName (IDs::System).getChild (0).getProperty (IDs::value), 48000)
        << "only room correction, outputs and the slot flags are imported";

    auto slot = ProfileImportHandler::getActiveProfileParam (state (device));
    EXPECT_EQ ((int) slot.getProperty (IDs::index), 1);
    // The profile name arrives upper-cased: "Late Night" becomes "LATE NIGHT".
    EXPECT_EQ (ValueTreeHelpers::getParameter (slot, IDs::ProfileName, false).getProperty (IDs::value).toString(),
               "LATE NIGHT");
    EXPECT_TRUE ((bool) ValueTreeHelpers::getParameter (slot, IDs::SoundIdProfile, false).getProperty (IDs::value));

    // Then the profile is saved once the device has taken the values.
    EXPECT_TRUE (deviceCommands.isEmpty());
    // Reporting 2 makes the manager send command 4 with [0], and the handler ends in import state
    // 2.
    deviceReportsDone (2);
    EXPECT_EQ (deviceCommands, juce::StringArray ("4 [0]"));
    EXPECT_EQ (manager.getImportHandler()->getImportState(), 2);

    // Every reported issue code is 0, and at least one is reported.
    for (auto issue : issues)
        EXPECT_EQ (issue, 0);
    EXPECT_FALSE (issues.isEmpty());
}

TEST_F (ProfileImport, ANewProfileIsCreatedFirstThenImportedThenSaved)
{
    // Slot -1 asks for a new profile: command 2 with the upper-cased name goes out first, before
    // any values are copied.
    const auto file = writeProfile (editIncomingProfile);
    sendImport (juce::Array<juce::var>{"fresh mix", file.getFullPathName(), -1});

    EXPECT_EQ (deviceCommands, juce::StringArray ("2 [\"FRESH MIX\"]"));
    deviceReportsDone (1);
    EXPECT_NEAR ((double) outputParam (device, "LEFT", IDs::volume).getProperty (IDs::value), -12.3, 1.0e-9);
    // After the values are taken, command 4 is sent as in the slot import, following command 2.
    deviceReportsDone (2);
    EXPECT_EQ (deviceCommands, juce::StringArray ({"2 [\"FRESH MIX\"]", "4 [0]"}));
}

TEST_F (ProfileImport, AnUnchangedProfileIntoTheActiveSlotIsNotSaved)
{
    // An empty edit makes the file equal to the device, and slot 0 is already active, so no switch
    // is needed.
    const auto file = writeProfile ([] (juce::ValueTree&, juce::ValueTree&) {});
    corvane::test::LogCapture log;
    sendImport (juce::Array<juce::var>{"", file.getFullPathName(), 0});

    EXPECT_TRUE (log.contains ("XSV: Imported file matches current state, no changes made"));
    deviceReportsDone (1);
    // Even after a report of 1, no save command is sent for an unchanged profile, and the last
    // issue reported is 0.
    EXPECT_TRUE (deviceCommands.isEmpty());
    EXPECT_EQ (issues.getLast(), 0);
}

TEST_F (ProfileImport, RefusedImportsReportTheirIssueAndChangeNothing)
{
    const auto good = writeProfile (editIncomingProfile, "good.kvt");
    const auto otherProduct = writeProfile (
        [] (juce::ValueTree& r, juce::ValueTree& d)
        {
            editIncomingProfile (r, d);
            d.setProperty (IDs::pid, 19, nullptr);
        },
        "other.kvt");
    // Only the root's service version changes here: 1.0.9 is below the manager's 1.1.1.
    const auto oldFile = writeProfile (
        [] (juce::ValueTree& r, juce::ValueTree& d)
        {
            editIncomingProfile (r, d);
            r.setProperty (IDs::version, "1.0.9", nullptr);
        },
        "old.kvt");
    // Only the device's firmware changes here: 1.0.5 is below product 14's minimum of 1.1.0.
    const auto oldFirmware = writeProfile (
        [] (juce::ValueTree& r, juce::ValueTree& d)
        {
            editIncomingProfile (r, d);
            d.setProperty (IDs::version, "1.0.5", nullptr);
        },
        "oldfw.kvt");
    auto garbage = folder.getChildFile ("garbage.kvt");
    garbage.replaceWithText ("not a profile at all, not even encrypted");

    // Each case pairs command arguments and a device key with the issue codes and a log text it
    // should produce. Bad paths (relative, missing, a folder, /dev/null) give 6, slots 32 and -2
    // give 4, device key 7 gives 5, the pid 19 file gives 8, old versions give 2, and a non-array
    // argument or an undecryptable file reports nothing.
    const struct
    {
        juce::var arguments;
        int deviceKey;
        juce::Array<int> expectedIssues;
        juce::String expectedLog;
    } cases[] = {
        {"not an array", 0, {}, "XSV: Received profile import command"},
        {juce::Array<juce::var>{"x", "relative/profile.kvt", 0},
         0,
         {6},
         "Invalid import file path: relative/profile.kvt"},
        {juce::Array<juce::var>{"x", folder.getChildFile ("missing.kvt").getFullPathName(), 0},
         0,
         {6},
         "Invalid import file path"},
        {juce::Array<juce::var>{"x", folder.getFullPathName(), 0}, 0, {6}, "Invalid import file path"},
        {juce::Array<juce::var>{"x", "/dev/null", 0}, 0, {6}, "Invalid import file path"},
        {juce::Array<juce::var>{"x", good.getFullPathName(), 32}, 0, {4}, "Invalid import slot: 32"},
        {juce::Array<juce::var>{"x", good.getFullPathName(), -2}, 0, {4}, "Invalid import slot: -2"},
        {juce::Array<juce::var>{"x", good.getFullPathName(), 0}, 7, {5}, "Couldn't find vexa device state vt!"},
        {juce::Array<juce::var>{"x", otherProduct.getFullPathName(), 0}, 0, {8}, "beginning import process"},
        {juce::Array<juce::var>{"x", oldFile.getFullPathName(), 0},
         0,
         {2},
         "XSV: Profile import failed, incompatible versions"},
        {juce::Array<juce::var>{"x", oldFirmware.getFullPathName(), 0}, 0, {2}, "incompatible versions"},
        {juce::Array<juce::var>{"x", garbage.getFullPathName(), 0}, 0, {}, "Failed decryption"},
    };

    // One snapshot serves every case, because no case may change the device.
    const auto before = device.createCopy();

    for (const auto& c : cases)
    {
        issues.clear();
        corvane::test::LogCapture log;

        // A device key without a device has no command 9 registered; call its handler directly.
        if (c.deviceKey == 0)
            sendImport (c.arguments);
        else
            manager.handleImportCommand (c.deviceKey, c.arguments);

        // Both reports are sent so that an import which wrongly started waiting would run now and
        // show up as a change.
        deviceReportsDone (1);
        deviceReportsDone (2);

        EXPECT_EQ (issues, c.expectedIssues) << c.expectedLog;
        EXPECT_TRUE (log.contains (c.expectedLog)) << log.all();
        EXPECT_TRUE (deviceCommands.isEmpty()) << c.expectedLog;

        // Nothing but the profile manager's report (written by this test) may have changed.
        auto now = device.createCopy();
        // After the reports ProfileManagerDone is 2; setting the copy back to 1, the value
        // makeDevice gave it, makes that write invisible to the comparison.
        profilesParam (now, IDs::ProfileManagerDone).setProperty (IDs::value, 1, nullptr);
        EXPECT_TRUE (now.isEquivalentTo (before)) << c.expectedLog;
    }
}

TEST_F (ProfileImport, CraftedFilesAreRefusedByTheImportCheckAndByCommand9)
{
    // 100000 brackets give nesting far deeper than a usual stack, and 5000 appended zeros make the
    // pid an extremely long number.
    constexpr int deep = 100000;
    const auto openers = juce::String::repeatedString ("[", deep);
    const auto closers = juce::String::repeatedString ("]", deep);

    // JSON texts that overflowed the stack or JUCE's number parser, encrypted with the default
    // profile key as any program could.
    const juce::String texts[] = {
        "{\"a\": ['\"', " + openers + closers + "]}",
        "{\"s\": '" + closers + "', \"a\": " + openers + closers + "}",
        "{\"Device\": {\"pid\": 14" + juce::String::repeatedString ("0", 5000) + "}}",
    };

    for (const auto& text : texts)
    {
        // Encrypting with ProfileKey::get() lets the crafted text get past decryption, so the
        // refusal must come from checking the content.
        const auto data = ProfileEncryptor::encryptData (reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                                                         text.getNumBytesAsUTF8(), ProfileKey::get());
        const auto file = folder.getChildFile ("crafted.kvt");
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

        corvane::test::LogCapture log;
        issues.clear();
        juce::Array<int> checked;
        // canImportProfile returns false without reporting any issue code, and the import through
        // command 9 then logs "refused", reports nothing and leaves the device as it was.
        EXPECT_FALSE (ProfileImportHandler::canImportProfile (file, [&] (Issue i) { checked.add (i); }, device, "1.1.1",
                                                              {"14:1.1.0"}));
        EXPECT_TRUE (checked.isEmpty());

        const auto before = device.createCopy();
        sendImport (juce::Array<juce::var>{"x", file.getFullPathName(), 0});
        deviceReportsDone (1);
        EXPECT_TRUE (issues.isEmpty());
        EXPECT_TRUE (deviceCommands.isEmpty());
        EXPECT_TRUE (log.contains ("refused")) << log.all();
        EXPECT_TRUE (device.isEquivalentTo (before));
    }
}

TEST_F (ProfileImport, ACommandForAMissingDeviceLeavesAWaitingImportWhole)
{
    const auto file = writeProfile (editIncomingProfile);
    // Slot 1 makes this import wait for a report, which keeps a handler alive in the manager.
    sendImport (juce::Array<juce::var>{"x", file.getFullPathName(), 1});
    auto* waiting = manager.getImportHandler();
    ASSERT_NE (waiting, nullptr);

    // A command for device key 7, which is not in the tree, reports DEVICE_NOT_FOUND but does not
    // replace the waiting handler.
    manager.handleImportCommand (7, juce::Array<juce::var>{"y", file.getFullPathName(), 0});
    EXPECT_EQ (issues.getLast(), importExport::DEVICE_NOT_FOUND);
    EXPECT_EQ (manager.getImportHandler(), waiting);

    // The waiting import still has the device's value models.
    deviceReportsDone (1);
    EXPECT_NEAR ((double) outputParam (device, "LEFT", IDs::volume).getProperty (IDs::value), -12.3, 1.0e-9);
}

TEST_F (ProfileImport, AProductWithoutFirmwareMinimumIsRefusedSilently)
{
    // Product 6 has no entry in the minimum firmware list, so getMinFwForProduct returns an empty
    // string; the file copies this pid, the import reports no issue and LEFT volume stays -10.0.
    device.setProperty (IDs::pid, 6, nullptr);
    const auto file = writeProfile (editIncomingProfile);
    sendImport (juce::Array<juce::var>{"x", file.getFullPathName(), 0});

    EXPECT_TRUE (issues.isEmpty());
    EXPECT_EQ ((double) outputParam (device, "LEFT", IDs::volume).getProperty (IDs::value), -10.0);
}

TEST_F (ProfileImport, Command9IsRegisteredOnDevicesAddedAfterSetDeviceServer)
{
    juce::ValueTree otherDevices (IDs::Devices);
    auto early = makeDevice (14, "1.2.0", 5);
    otherDevices.appendChild (early, nullptr);

    // This manager has no minimums and no callback; only the registration of command 9 is tested.
    ProfileImportManager other ("1.1.1", {}, {});
    other.setDeviceServer (otherDevices, &commandManager);
    auto late = makeDevice (14, "1.2.0", 6);
    otherDevices.appendChild (late, nullptr);

    // The device that was present before setDeviceServer gets no CMDs child, while the one added
    // afterwards gets exactly one command, 9, named "Import Vexa Profile".
    EXPECT_FALSE (early.getChildWithName (IDs::CMDs).isValid());
    const auto commands = late.getChildWithName (IDs::CMDs);
    ASSERT_EQ (commands.getNumChildren(), 1);
    EXPECT_EQ ((int) commands.getChild (0).getProperty (IDs::value), 9);
    EXPECT_EQ (commands.getChild (0).getProperty (IDs::name).toString(), "Import Vexa Profile");
}

TEST_F (ProfileImport, CommandsArrivingAfterTheManagerIsGoneAreIgnored)
{
    juce::ValueTree otherDevices (IDs::Devices);
    auto lateDevice = makeDevice (14, "1.2.0", 8);
    juce::Array<int> otherIssues;

    {
        // The issue callback captures otherIssues by reference, and otherIssues outlives the
        // manager's scope.
        ProfileImportManager shortLived ("1.1.1", {"14:1.1.0"}, [&] (Issue i) { otherIssues.add (i); });
        shortLived.setDeviceServer (otherDevices, &commandManager);
        otherDevices.appendChild (lateDevice, nullptr);

        // While the manager lives, the command reaches it (and the path is refused).
        sendImport (juce::Array<juce::var>{"x", "relative", 0}, 8);
        ASSERT_EQ (otherIssues, juce::Array<int> ({importExport::INVALID_FILE_PATH}));
        otherIssues.clear();
    }

    // The same command after the manager is destroyed reaches nothing that reports, so otherIssues
    // stays empty.
    sendImport (juce::Array<juce::var>{"x", "relative", 0}, 8);
    EXPECT_TRUE (otherIssues.isEmpty());
}

TEST (ProfileVersions, CompatibilityComparesTheMinimumsParts)
{
    const struct
    {
        const char* version;
        const char* minimum;
        bool compatible;
    } cases[] = {
        {"1.3.5", "1.1.1", true},   {"2.0", "1.9.9", true},    {"1.1", "1.1.0", false},
        {"1.1.0.7", "1.1.0", true}, {"", "1.0", false},        {"0.0.1", "", true},
        {"1.10.0", "1.9.0", true},  {"1.1.0", "1.1.1", false}, {"1.1.0", "1.1.0", true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (version::isCompatible (c.version, c.minimum), c.compatible) << c.version << " vs " << c.minimum;

    // Entries are looked up by the product id before the colon; a product with no entry gives an
    // empty string.
    const juce::StringArray minimums{"14:1.1.0", "19:0.0.14"};
    EXPECT_EQ (ProfileImportHandler::getMinFwForProduct ("19", minimums), "0.0.14");
    EXPECT_EQ (ProfileImportHandler::getMinFwForProduct ("14", minimums), "1.1.0");
    EXPECT_EQ (ProfileImportHandler::getMinFwForProduct ("6", minimums), "");
}

TEST (ProfileTransfer, PairsChildrenByPositionUpToTheSourcesEnd)
{
    // Only volumeVm gets a model, so key 99 has none.
    ValueModelFactory factory;
    factory.addStrategy (std::make_shared<RangeValueModelFactory>());
    auto service = ValueModelService::make (factory);
    service->createValueModel (rangeVm (volumeVm, "f", -127, 6, 0.1));

    // The target has three P children and a NoModel child; the source has two, and its second
    // child is renamed "Other", so each target child tests one rule.
    juce::ValueTree target ("T"), source ("T");
    for (int i = 0; i < 3; ++i)
        target.appendChild (param ("P" + juce::String (i), 0.0, volumeVm), nullptr);
    for (int i = 0; i < 2; ++i)
        source.appendChild (param ("P" + juce::String (i), 1.0 + i, volumeVm), nullptr);
    source.getChild (1).setProperty (IDs::name, "Other", nullptr);
    target.appendChild (param ("NoModel", 0.0, 99), nullptr);

    // A true result means something changed: only child 0 takes its value, 1.0, because children
    // are paired by position and must also have the same name.
    EXPECT_TRUE (ValueModelHelpers::transferPropertiesAndChildren (target, source, service, false, {}));
    EXPECT_EQ ((double) target.getChild (0).getProperty (IDs::value), 1.0);
    EXPECT_EQ ((double) target.getChild (1).getProperty (IDs::value), 0.0) << "names differ";
    EXPECT_EQ ((double) target.getChild (2).getProperty (IDs::value), 0.0) << "no source child";

    EXPECT_FALSE (ValueModelHelpers::transferPropertiesAndChildren (target, source, service, false, {}))
        << "equal values change nothing";

    // The source value now differs, but the last argument returns false, and the call reports no
    // change.
    source.getChild (0).setProperty (IDs::value, 5.0, nullptr);
    EXPECT_FALSE (ValueModelHelpers::transferPropertiesAndChildren (
        target, source, service, false, [] (juce::ValueTree&, juce::ValueTree&) { return false; }));

    juce::ValueTree noModelSource ("T");
    noModelSource.appendChild (param ("NoModel", 3.0, 99), nullptr);
    juce::ValueTree noModelTarget ("T");
    noModelTarget.appendChild (param ("NoModel", 0.0, 99), nullptr);
    // Even with different values, a parameter whose key has no value model is not transferred.
    EXPECT_FALSE (ValueModelHelpers::transferPropertiesAndChildren (noModelTarget, noModelSource, service, false, {}));
}

TEST_F (ProfileImport, ExportOfTheActiveSlotIsWrittenAtOnceAndImportsBack)
{
    // Slot 0 is the active slot, so the export is written without waiting for the device.
    outputParam (device, "LEFT", IDs::volume).setProperty (IDs::value, -7.5, nullptr);
    auto file = folder.getChildFile ("export.kvt");
    ProfileExportManager exporter (device);
    exporter.exportProfile (0, file);

    const auto root = ProfileSerDes::deserialise (file, true, IDs::Devices);
    ASSERT_TRUE (root.isValid());
    // The file carries the Devices version and the device's pid but no value models, as
    // writeProfile imitates.
    EXPECT_EQ (root.getProperty (IDs::version).toString(), "1.3.5");
    const auto exported = root.getChildWithName (IDs::Device);
    EXPECT_EQ ((int) exported.getProperty (IDs::pid), 14);
    EXPECT_FALSE (exported.getChildWithName (IDs::VMs).isValid());
    const auto exportedState = exported.getChildWithName (IDs::State);
    ASSERT_EQ (exportedState.getNumChildren(), 3);
    EXPECT_EQ (exportedState.getChild (0).getType(), IDs::RoomCorrection);
    EXPECT_EQ (exportedState.getChild (1).getType(), IDs::Profiles);
    EXPECT_EQ (exportedState.getChild (2).getType(), IDs::Outputs);

    // Into a second device of the same product.
    outputParam (device, "LEFT", IDs::volume).setProperty (IDs::value, 0.0, nullptr);
    // Importing into the active slot 0 needs no report; -7.5 is already on the 0.1 grid, so it
    // comes back exactly.
    sendImport (juce::Array<juce::var>{"", file.getFullPathName(), 0});
    EXPECT_EQ ((double) outputParam (device, "LEFT", IDs::volume).getProperty (IDs::value), -7.5);
}

TEST_F (ProfileImport, ExportOfAnotherSlotWaitsForTheDeviceToSwitch)
{
    auto file = folder.getChildFile ("slot1.kvt");
    ProfileExportManager exporter (device);
    bool reported = false;
    exporter.onExportFinished = [&] (bool written, const juce::File&) { reported = written; };

    // Exporting slot 1 selects it on the device and writes nothing until the device reports the
    // switch.
    exporter.exportProfile (1, file);
    EXPECT_EQ ((int) profilesParam (device, IDs::currentProfileKey).getProperty (IDs::value), 1);
    EXPECT_FALSE (file.exists());

    deviceReportsDone (1);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (reported);

    // Later reports of the device do not write again.
    file.deleteFile();
    // The export is already finished, so the report of 2 does not write the file again.
    deviceReportsDone (2);
    EXPECT_FALSE (file.exists());
}

TEST_F (ProfileImport, AnExportStartedWhenAnotherFinishesWaitsForItsOwnSlot)
{
    auto first = folder.getChildFile ("first.kvt"), second = folder.getChildFile ("second.kvt");
    ProfileExportManager exporter (device);
    juce::StringArray written;

    // The second export replaces the listener whose callback is still running.
    exporter.onExportFinished = [&] (bool ok, const juce::File& f)
    {
        written.add (f.getFileName() + (ok ? " written" : " failed"));

        if (f == first)
            exporter.exportProfile (0, second);
    };

    exporter.exportProfile (1, first);
    deviceReportsDone (1);
    EXPECT_EQ (written, juce::StringArray ("first.kvt written"));
    EXPECT_EQ ((int) profilesParam (device, IDs::currentProfileKey).getProperty (IDs::value), 0);

    deviceReportsDone (2);
    EXPECT_EQ (written, juce::StringArray ({"first.kvt written", "second.kvt written"}));
    EXPECT_TRUE (second.existsAsFile());
}

TEST_F (ProfileImport, AnExportWhoseSwitchIsNeverReportedEndsAndALaterOneWorks)
{
    auto never = folder.getChildFile ("never.kvt"), later = folder.getChildFile ("later.kvt");
    ProfileExportManager exporter (device);
    // With a 200 ms timeout, pumpUntil must run the message loop for the timeout to fire.
    exporter.setSwitchTimeout (200);
    juce::StringArray events;
    exporter.onExportFinished = [&] (bool ok, const juce::File& f)
    { events.add (f.getFileName() + (ok ? " written" : " failed")); };
    exporter.onSwitchTimedOut = [&] (const juce::File& f) { events.add (f.getFileName() + " timed out"); };
    // The recorded "done 0, slot 0" shows ProfileManagerDone is set to 0 while the current slot is
    // still 0.
    exporter.onBeforeSwitch = [&]
    {
        // The 0 is in place before the slot is selected.
        events.add ("done " + profilesParam (device, IDs::ProfileManagerDone).getProperty (IDs::value).toString() +
                    ", slot " + profilesParam (device, IDs::currentProfileKey).getProperty (IDs::value).toString());
    };

    corvane::test::LogCapture log;
    exporter.exportProfile (1, never);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return events.size() == 2; }));
    EXPECT_EQ (events, juce::StringArray ({"done 0, slot 0", "never.kvt timed out"}));
    EXPECT_TRUE (log.contains ("Profile export abandoned: the device did not switch profile"));

    // A late report writes nothing; a later export of the now active slot is written at once.
    deviceReportsDone (1);
    EXPECT_FALSE (never.exists());
    // After the switch, slot 1 is current, so this export is written during the call; pumping 300
    // ms then shows the abandoned export raises no second timeout.
    exporter.exportProfile (1, later);
    EXPECT_TRUE (later.existsAsFile());
    EXPECT_EQ (events[2], "later.kvt written");
    corvane::test::pumpFor (300);
    EXPECT_EQ (events.size(), 3);
}

TEST_F (ProfileImport, ExportFailuresAreReported)
{
    ProfileExportManager exporter (device);
    // reported starts true, so a false here can only come from the callback.
    bool reported = true;
    exporter.onExportFinished = [&] (bool written, const juce::File&) { reported = written; };
    exporter.exportProfile (0, folder.getChildFile ("no/such/folder/x.kvt"));
    EXPECT_FALSE (reported);

    // A bare Device has no State or Profiles, so the export logs the missing Profiles tree and
    // writes no file.
    juce::ValueTree bare (IDs::Device);
    ProfileExportManager withoutProfiles (bare);
    corvane::test::LogCapture log;
    withoutProfiles.exportProfile (0, folder.getChildFile ("y.kvt"));
    EXPECT_TRUE (log.contains ("Profiles vt not found"));
    EXPECT_FALSE (folder.getChildFile ("y.kvt").exists());
}
