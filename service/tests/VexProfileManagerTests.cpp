/*
 * Tests VexProfileManager against a simulated flagship whose profile manager and slot units are
 * answered by SimulatedProfileUnits through the simulated device's custom request handler. SetUp
 * opens the device, seeds 32 slots and the manager's registers, and `build()` then creates the
 * manager over the fixture's state tree, so every test calls `build()` before it inspects
 * anything. Commands travel through the CommandManager with device key 7. Device change reports
 * reach the tree only when `drainReports()` steps the synchroniser. The request journal shows what
 * was read or written, and the export fixture points HOME at a temporary folder so that exported
 * files can be inspected.
 */
#include "TestInterfaces.h"

#include "Device/USB/Common/ServiceDataFolder.h"
#include "Device/USB/Vex/ProfileSlotCrc.h"
#include "Device/USB/Vex/VexProfileManager.h"
#include "commands/CommandManager.h"
#include "corvane_text/ExternalText.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "polling/UacStateSynchroniser.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryHome.h"
#include "testing/uac/SimulatedProfileUnits.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Unit ids of the flagship description, used in journal matches and in fault injection.
constexpr uint8_t managerUnit = SimulatedUacProfiles::flagshipProfileManagerUnit;
constexpr uint8_t slotUnit = SimulatedUacProfiles::flagshipProfileSlotUnit;
// Request codes used in journal matches: curRequest for control reads and writes, memRequest for
// the slot-memory block reads made by an export.
constexpr uint8_t curRequest = 1;
constexpr uint8_t memRequest = 3;

// Builds the UTF-8 bytes of `text`, with a terminating 0 unless `withNul` is false, so "AB"
// becomes {'A', 'B', 0}; expected name payloads are built with it.
std::vector<uint8_t> bytesOf (const juce::String& text, bool withNul = true)
{
    std::vector<uint8_t> bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());

    if (withNul)
        bytes.push_back (0);

    return bytes;
}

/** The simulated flagship, open, with its profile units populated, a state synchroniser on the
    system unit's change register and a command manager; the manager is built by `build()`. */
class VexProfileManagerTest : public ::testing::Test
{
protected:
    // The order matters: the device must open before UsbAudioDevice wraps it; the change register
    // is set to 13 before a synchroniser is created on that same register; profiles is created
    // before the handler that dereferences it is installed.
    void SetUp() override
    {
        simulated = SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::flagship());
        ASSERT_EQ (list.getDeviceAtIndex (0)->open(), UacLib::ReturnStatus::success);
        audio = std::make_unique<UacLib::UsbAudioDevice> (list.getDeviceAtIndex (0));
        // Extension units are found by code: code 6 is the profile manager unit and code 4 the
        // slot unit, and each test fails at once if either is missing.
        manager = audio->getExtensionUnitsWithCode (6).getFirst();
        slots = audio->getExtensionUnitsWithCode (4).getFirst();
        ASSERT_NE (manager, nullptr);
        ASSERT_NE (slots, nullptr);

        simulated->setChangeRegister (SimulatedUacProfiles::flagshipSystemUnit, 13);
        synchroniser =
            std::make_unique<UacLib::UacStateSynchroniser> (audio->getExtensionUnitsWithCode (0).getFirst(), 13);

        profiles = std::make_unique<SimulatedProfileUnits> (*simulated, managerUnit, slotUnit);
        simulated->setCustomHandler ([this] (UacLib::UsbRequest& r) { return profiles->handle (r); });

        // Slots 0 to 2 are named "ROOM n" and get valid flag 1; the remaining 29 get an empty name
        // and flag 0. Each slot's third argument is its own number, which later reads back as
        // ProfileIndex.
        for (int slot = 0; slot < 32; ++slot)
            profiles->setSlot (slot, slot < 3 ? "ROOM " + juce::String (slot) : juce::String(), slot, 0,
                               slot < 3 ? 1 : 0, 0);

        // Selector 6 on the manager unit is the current profile, which reads back as
        // currentProfileKey 1. Selector 14 is the done register driven in
        // DoneAlternatesOnEveryPositiveReport.
        simulated->setCurInt (managerUnit, 6, 0, 1);
        simulated->setCurInt (managerUnit, 14, 0, 1);
        // Key 7 matches the deviceKey that `command()` puts on each message, so commands reach
        // this device.
        device.tree.setProperty (IDs::key, 7, nullptr);
    }

    // Passing false gives the manager no synchroniser;
    // WithoutSynchroniserTheSlotsShowTheFirstValues shows that it then reads nothing from the
    // device.
    void build (bool withSynchroniser = true)
    {
        profileManager =
            std::make_unique<VexProfileManager> (manager, slots, device, state, interface.getValueModelService(),
                                                 &commands, withSynchroniser ? synchroniser.get() : nullptr);
    }

    // Steps the synchroniser until no change report is pending. The cap of 1000 steps ends the
    // loop if reports keep arriving instead of hanging the test.
    void drainReports()
    {
        for (int i = 0; i < 1000 && simulated->pendingChangeReports() > 0; ++i)
            synchroniser->update();
    }

    // Wraps `arguments` in a command message of type 106 addressed to device key 7 and dispatches
    // it synchronously, so its requests are in the journal when the call returns.
    void command (int id, juce::var arguments)
    {
        shared::messages::CommandMessage<106> message;
        message.commandId = id;
        message.deviceKey = 7;
        message.value = std::move (arguments);
        commands.dispatchCommand (message);
    }

    // Finds a slot node by its index property rather than by its position among the Profiles
    // children.
    juce::ValueTree slot (int n) const
    {
        return state.getChildWithName (IDs::Profiles).getChildWithProperty (IDs::index, n);
    }

    // Returns the value of the child whose name property is `name`; if there is no such child the
    // result is a void var.
    juce::var param (juce::ValueTree parent, const juce::String& name) const
    {
        return parent.getChildWithProperty (IDs::name, name)[IDs::value];
    }

    // Matches current-value requests on `unit` for any selector and channel whose get flag is
    // false, which means the writes.
    std::vector<SimulatedUacRequest> sets (uint8_t unit)
    {
        return simulated->getJournal ({unit, curRequest, {}, {}, false});
    }

    // Members are destroyed in reverse order, so profileManager, declared last, goes before the
    // state, device, commands and units that it was built with. `map` must come before `commands`,
    // which is constructed from it.
    LogCapture log;
    UacLib::UsbDevices list{nullptr};
    SimulatedUacDevice* simulated = nullptr;
    std::unique_ptr<UacLib::UsbAudioDevice> audio;
    UacLib::UacAudioUnitBase* manager = nullptr;
    UacLib::UacAudioUnitBase* slots = nullptr;
    std::unique_ptr<UacLib::UacStateSynchroniser> synchroniser;
    std::unique_ptr<SimulatedProfileUnits> profiles;
    BareInterface interface;
    corvane::network::MessageClientMap map;
    shared::CommandManager commands{map};
    shared::Device device{"VEXA", "1"};
    juce::ValueTree state{IDs::State};
    std::unique_ptr<VexProfileManager> profileManager;
};
} // namespace

// Checks the tree's shape, the value models, the keys and the start-up traffic after a single
// build.
TEST_F (VexProfileManagerTest, BuildsTheTreeAndReadsEverySlotOnce)
{
    build();

    // The Profiles node is appended last; it has 35 children, the 3 manager parameters followed by
    // the 32 slots.
    const auto profilesNode = state.getChild (state.getNumChildren() - 1);
    ASSERT_EQ (profilesNode.getType(), IDs::Profiles);
    ASSERT_EQ (profilesNode.getNumChildren(), 35);

    const juce::StringArray managerParams{IDs::unsavedChanges, IDs::currentProfileKey, IDs::ProfileManagerDone};

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (profilesNode.getChild (i)[IDs::name].toString(), managerParams[i]);

    for (int n = 0; n < 32; ++n)
    {
        const auto node = profilesNode.getChild (3 + n);
        EXPECT_EQ ((int) node[IDs::index], n);
        ASSERT_EQ (node.getNumChildren(), 4);
        EXPECT_EQ (node.getChild (0)[IDs::name].toString(), IDs::ProfileName);
        EXPECT_EQ (node.getChild (1)[IDs::name].toString(), IDs::ProfileIndex);
        EXPECT_EQ (node.getChild (2)[IDs::name].toString(), IDs::ProfileValid);
        EXPECT_EQ (node.getChild (3)[IDs::name].toString(), IDs::SoundIdProfile);
    }

    // Value models in creation order: current profile, done, name, position, counting down.
    const auto vms = interface.getValueModelService().getDescriptions();
    // Looks at the last four value-model descriptions: current profile with min -1, done with max
    // 2, name with 63 valid characters, position with max 31.
    const auto firstAutomatic = vms.getNumChildren() - 4;
    EXPECT_EQ ((int) vms.getChild (firstAutomatic).getChild (0)[IDs::min], -1);
    EXPECT_EQ ((int) vms.getChild (firstAutomatic + 1).getChild (0)[IDs::max], 2);
    EXPECT_EQ (vms.getChild (firstAutomatic + 2).getChild (0)[IDs::validChars].toString().length(), 63);
    EXPECT_EQ ((int) vms.getChild (firstAutomatic + 3).getChild (0)[IDs::max], 31);
    // Keys start at 2147483647 (INT_MAX) for the current profile, so slot 0's name, two models
    // later, gets 2147483645.
    EXPECT_EQ ((int) profilesNode.getChild (1)[IDs::key], 2147483647);
    EXPECT_EQ ((int) slot (0).getChild (0)[IDs::key], 2147483645);

    // Start-up: three manager reads and four reads per slot, nothing written.
    EXPECT_EQ (simulated->countRequests ({managerUnit, curRequest, {}, {}, true}), 3u);
    // 128 reads are 32 slots times four parameters each.
    EXPECT_EQ (simulated->countRequests ({slotUnit, curRequest, {}, {}, true}), 128u);
    EXPECT_TRUE (sets (managerUnit).empty());
    EXPECT_TRUE (sets (slotUnit).empty());

    EXPECT_EQ (param (slot (1), IDs::ProfileName).toString(), "ROOM 1");
    EXPECT_EQ ((int) param (slot (1), IDs::ProfileValid), 1);
    EXPECT_EQ ((int) param (slot (5), IDs::ProfileIndex), 5);
    EXPECT_EQ ((int) param (profilesNode, IDs::currentProfileKey), 1);
    EXPECT_EQ ((int) param (profilesNode, IDs::ProfileManagerDone), 2); // the start-up read is a report
}

// With no synchroniser nothing is read or written, so slot 0 keeps the default name and each
// position equals its slot number.
TEST_F (VexProfileManagerTest, WithoutSynchroniserTheSlotsShowTheFirstValues)
{
    build (false);
    EXPECT_EQ (param (slot (0), IDs::ProfileName).toString(), "UNASSIGNED");
    EXPECT_EQ ((int) param (slot (9), IDs::ProfileIndex), 9);
    EXPECT_TRUE (simulated->getJournal().empty());
}

// Each command must write its selector on the manager unit with channel 0 and the expected
// payload, and must log its line.
TEST_F (VexProfileManagerTest, CommandsSendTheirRequests)
{
    build();
    simulated->clearJournal();
    const juce::String forty ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ");
    // The 40-character name is cut to its first 31 characters, leaving room for the terminator in
    // the device's 32-byte field.
    const auto cut = forty.substring (0, 31);

    struct Case
    {
        int command;
        juce::var argument;
        uint8_t selector;
        std::vector<uint8_t> bytes;
        juce::String logLine;
    };

    // Columns: command id, argument array, expected manager selector, expected payload and
    // expected log line. Slot numbers travel in the first of four bytes, for example delete 5
    // becomes {5, 0, 0, 0}.
    const Case cases[] = {
        {2, juce::Array<juce::var>{forty}, 7, bytesOf (cut), "New Profile named: " + cut},
        {3, juce::Array<juce::var>{forty}, 7, bytesOf (cut), "New Profile named: " + cut},
        {4, juce::Array<juce::var>{}, 8, {0, 0, 0, 0}, "Save Current Profile"},
        {5, juce::Array<juce::var>{forty}, 15, bytesOf (cut), "Save new profile with name: " + cut},
        {6, juce::Array<juce::var>{5}, 9, {5, 0, 0, 0}, "Delete Profile slot: 5"},
        {7, juce::Array<juce::var>{3}, 11, {3, 0, 0, 0}, "Duplicate Profile slot:3"},
    };

    for (const auto& c : cases)
    {
        // The journal is cleared for each case so that `front()` is this command's first write.
        simulated->clearJournal();
        command (c.command, c.argument);
        const auto written = sets (managerUnit);
        ASSERT_FALSE (written.empty()) << c.command;
        EXPECT_EQ (written.front().controlSelector(), c.selector) << c.command;
        EXPECT_EQ (written.front().channel(), 0) << c.command;
        EXPECT_EQ (written.front().data, c.bytes) << c.command;
        EXPECT_TRUE (log.contains (c.logLine)) << c.logLine;
        // Reports caused by this command are consumed here so they do not carry over into the next
        // case.
        drainReports();
    }
}

// Arguments of the wrong shape or slot numbers out of range must produce neither a write nor a
// memory read, only log lines.
TEST_F (VexProfileManagerTest, BadArgumentsSendNothing)
{
    build();
    simulated->clearJournal();

    for (int id : {2, 3, 4, 5, 6, 7, 12})
    {
        command (id, juce::var ("not an array"));

        if (id != 4) // "Save Profile" reads no element
            command (id, juce::Array<juce::var>{});
    }

    // Delete, duplicate and export take a slot number; 300 and -1 are both out of range and each
    // is logged.
    for (int id : {6, 7, 12})
    {
        command (id, juce::Array<juce::var>{300});
        command (id, juce::Array<juce::var>{-1});
    }

    EXPECT_TRUE (sets (managerUnit).empty());
    EXPECT_EQ (simulated->countRequests ({managerUnit, memRequest, {}, {}, true}), 0u);
    EXPECT_TRUE (log.contains ("Invalid profile slot: 300"));
    EXPECT_TRUE (log.contains ("Invalid profile slot: -1"));
    EXPECT_TRUE (log.contains ("Error: NewProfileHandler called without a profile name"));
    EXPECT_TRUE (log.contains ("Error: saveToNewProfileHandler called without a profile name"));
}

// A client write to the tree must reach the slot unit at once, and the tree must show the name in
// its stored form.
TEST_F (VexProfileManagerTest, ClientWritesReachTheDeviceAndRenamesShowUpperCaseAtOnce)
{
    build();
    simulated->clearJournal();

    auto name = slot (4).getChildWithProperty (IDs::name, IDs::ProfileName);
    name.setProperty (IDs::value, "mix room with a very long name here", nullptr);
    // "mix room with a very long name here" is cut to its first 31 characters, which end in the
    // space after "name", and then upper-cased.
    const juce::String expected ("MIX ROOM WITH A VERY LONG NAME ");
    EXPECT_EQ (name[IDs::value].toString(), expected);

    auto written = sets (slotUnit);
    ASSERT_EQ (written.size(), 1u);
    // Slot names are written with selector 6 on the slot unit, with the slot number as the
    // channel.
    EXPECT_EQ (written[0].controlSelector(), 6);
    EXPECT_EQ (written[0].channel(), 4);
    EXPECT_EQ (written[0].data, bytesOf (expected));
    EXPECT_TRUE (log.contains ("Set Profile slot 4 Name: " + expected));

    // Position changes go to slot selector 7. A change of current profile goes to manager selector
    // 6 with the new slot in the first byte.
    slot (4).getChildWithProperty (IDs::name, IDs::ProfileIndex).setProperty (IDs::value, 9, nullptr);
    state.getChildWithName (IDs::Profiles)
        .getChildWithProperty (IDs::name, IDs::currentProfileKey)
        .setProperty (IDs::value, 2, nullptr);

    written = sets (slotUnit);
    ASSERT_EQ (written.size(), 2u);
    EXPECT_EQ (written[1].controlSelector(), 7);
    EXPECT_EQ (written[1].data, (std::vector<uint8_t>{9, 0, 0, 0}));
    ASSERT_EQ (sets (managerUnit).size(), 1u);
    EXPECT_EQ (sets (managerUnit)[0].controlSelector(), 6);
    EXPECT_EQ (sets (managerUnit)[0].data, (std::vector<uint8_t>{2, 0, 0, 0}));

    // A refused write is logged and the tree keeps the value.
    simulated->failRequests ({slotUnit, curRequest, 7, 4, false});
    // The refused write is to selector 7 on channel 4, so it hits this position write; the tree is
    // not rolled back to 9.
    slot (4).getChildWithProperty (IDs::name, IDs::ProfileIndex).setProperty (IDs::value, 11, nullptr);
    EXPECT_TRUE (log.contains ("USB Error: 2"));
    EXPECT_EQ ((int) param (slot (4), IDs::ProfileIndex), 11);
}

// Front-panel reports trigger reads, and the tree changes only when a read succeeds.
TEST_F (VexProfileManagerTest, DeviceReportsUpdateTheTreeAndFailedReadsChangeNothing)
{
    build();

    // A failed name read leaves the name; a failed position read leaves the position.
    simulated->failRequests ({slotUnit, curRequest, 6, 2, true});
    simulated->failRequests ({slotUnit, curRequest, 7, 2, true});
    simulated->simulateFrontPanelChange (slotUnit, 6, 2, bytesOf ("OTHER"));
    simulated->simulateFrontPanelChange (slotUnit, 7, 2, {7, 0, 0, 0});
    drainReports();
    EXPECT_EQ (param (slot (2), IDs::ProfileName).toString(), "ROOM 2");
    EXPECT_EQ ((int) param (slot (2), IDs::ProfileIndex), 2);
    // Faults are cleared before the second part so that its reads succeed.
    simulated->clearFaults();

    // A 32-byte name without NUL is read as its first 31 bytes; markers and validity are flags.
    simulated->simulateFrontPanelChange (slotUnit, 6, 5, std::vector<uint8_t> (32, 'A'));
    // SoundIdProfile (selector 8) and validity (selector 9) show any nonzero value as 1; the log
    // still gives the raw 5.
    simulated->simulateFrontPanelChange (slotUnit, 8, 5, {9, 9, 0, 0});
    simulated->simulateFrontPanelChange (slotUnit, 9, 5, {5, 0, 0, 0});
    drainReports();
    EXPECT_EQ (param (slot (5), IDs::ProfileName).toString(), juce::String::repeatedString ("A", 31));
    EXPECT_EQ ((int) param (slot (5), IDs::SoundIdProfile), 1);
    EXPECT_EQ ((int) param (slot (5), IDs::ProfileValid), 1);
    EXPECT_TRUE (log.contains ("USB Profile slot 5 valid: 5"));
    EXPECT_TRUE (sets (slotUnit).empty());
}

// Each pair is a value reported on manager selector 14 and the done value then expected: a
// positive report shows 1 or 2, alternating with the one before, and a report of 0 shows 0.
TEST_F (VexProfileManagerTest, DoneAlternatesOnEveryPositiveReport)
{
    build();
    const auto profilesNode = state.getChildWithName (IDs::Profiles);
    // Starts at 2 because the start-up read counts as a positive report.
    EXPECT_EQ ((int) param (profilesNode, IDs::ProfileManagerDone), 2);

    const std::pair<int, int> reports[] = {{1, 1}, {3, 2}, {0, 0}, {1, 1}, {1, 2}};

    for (const auto& [reported, shown] : reports)
    {
        simulated->simulateFrontPanelChange (managerUnit, 14, 0, {(uint8_t) reported, 0, 0, 0});
        drainReports();
        EXPECT_EQ ((int) param (profilesNode, IDs::ProfileManagerDone), shown) << reported;
    }

    // The log gives the raw value reported, 3, although the tree shows 2.
    EXPECT_TRUE (log.contains ("Profile Manager done: 3"));

    // An operation at the device: the new slot appears and the done flag changes again.
    command (2, juce::Array<juce::var>{"NEW ONE"});
    drainReports();
    EXPECT_EQ (param (slot (3), IDs::ProfileName).toString(), "NEW ONE");
    EXPECT_EQ ((int) param (slot (3), IDs::ProfileValid), 1);
    EXPECT_EQ ((int) param (profilesNode, IDs::currentProfileKey), 3);
    EXPECT_EQ ((int) param (profilesNode, IDs::ProfileManagerDone), 1);
}

namespace
{
/** Exports with HOME in a temporary folder. */
class VexProfileExportTest : public VexProfileManagerTest
{
protected:
    // The export folder under the temporary home; the export test asserts that it equals
    // ServiceDataFolder::get().
    juce::File folder() const
    {
        return home.getFolder().getChildFile (".config/Application Support/Corvane/CorvaneDeviceManager");
    }

    // Returns an invalid tree when the file cannot be opened, so callers can assert on
    // `isValid()`.
    juce::ValueTree readExport (const juce::File& file) const
    {
        juce::FileInputStream stream (file);
        return stream.openedOk() ? juce::ValueTree::readFromStream (stream) : juce::ValueTree();
    }

    // Lists the files directly in the folder, without recursion, so the counts below are counts of
    // exports.
    juce::Array<juce::File> exports() const { return folder().findChildFiles (juce::File::findFiles, false, "*"); }

    ScopedTemporaryHome home;
};

// Fills `size` bytes with i * 7 + seed, truncated to 8 bits, so seed 3 gives 3, 10, 17, and so on.
std::vector<uint8_t> pattern (size_t size, uint8_t seed = 3)
{
    std::vector<uint8_t> bytes (size);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t) (i * 7 + seed);

    return bytes;
}
} // namespace

// An export reads the slot's memory blocks and its CRC register, then writes one tree with the
// name, the data, the CRC and a validity flag.
TEST_F (VexProfileExportTest, WritesTheSlotMemoryWithItsCheck)
{
    build();
    ASSERT_EQ (ServiceDataFolder::get(), folder());

    // 100 bytes in the first block, a matching CRC whose bit 31 is set.
    const auto data = pattern (100, 1);
    const auto crc = ProfileSlotCrc::compute (data.data(), data.size());
    // With bit 31 set, the stored CRC reads back as a negative int, which is checked further down.
    ASSERT_EQ (crc, 0xFC2F9D01u);
    profiles->setSlotMemory (1, data);
    // Selector 10 on the slot unit holds the slot's CRC; channel 1 is slot 1.
    simulated->setCurInt (slotUnit, 10, 1, (int) crc);
    command (12, juce::Array<juce::var>{1});

    // The first export of a slot is named after its slot name plus ".profile".
    const auto first = folder().getChildFile ("ROOM 1.profile");
    auto tree = readExport (first);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType(), IDs::Profile);
    EXPECT_EQ (tree[IDs::ProfileName].toString(), "ROOM 1");
    EXPECT_TRUE ((bool) tree[IDs::ProfileValid]);
    ASSERT_NE (tree["BINARY"].getBinaryData(), nullptr);
    EXPECT_EQ (tree["BINARY"].getBinaryData()->getSize(), 100u);
    EXPECT_EQ ((int) tree["CRC"], (int) crc);
    EXPECT_LT ((int) tree["CRC"], 0);
    EXPECT_TRUE (log.contains ("Read data from profile slot: 1"));
    EXPECT_TRUE (log.contains ("Profile Total Size: 100"));

    // The whole file is exactly one tree.
    juce::FileInputStream stream (first);
    juce::ValueTree::readFromStream (stream);
    EXPECT_TRUE (stream.isExhausted());

    // A second export is time-stamped and leaves the first alone; a third in the same second
    // gets a free sibling.
    const auto firstBytes = first.loadFileAsString();
    // From here the CRC register no longer matches the data, so these exports are flagged invalid
    // but are still written.
    simulated->setCurInt (slotUnit, 10, 1, 12345);
    command (12, juce::Array<juce::var>{1});
    command (12, juce::Array<juce::var>{1});
    EXPECT_EQ (first.loadFileAsString(), firstBytes);
    // The original file and two new files, each new one starting with "ROOM 1_".
    EXPECT_EQ (exports().size(), 3);

    for (const auto& file : exports())
    {
        if (file == first)
            continue;

        EXPECT_TRUE (file.getFileName().startsWith ("ROOM 1_")) << file.getFileName();
        const auto other = readExport (file);
        EXPECT_FALSE ((bool) other[IDs::ProfileValid]); // mismatching CRC, written anyway
        EXPECT_EQ ((int) other["CRC"], 12345);
    }
}

// An export is refused when the total size reaches 144 blocks or is 0. When a block read fails,
// only the blocks before it are kept. When the CRC read fails, no file is written.
TEST_F (VexProfileExportTest, SizesAndFailuresDecideWhatIsWritten)
{
    build();

    // 144 full blocks are refused; an empty slot too.
    profiles->setSlotMemory (0, pattern (0x9000));
    command (12, juce::Array<juce::var>{0});
    EXPECT_TRUE (log.contains ("Profile Total Size: 36864"));
    command (12, juce::Array<juce::var>{2});
    EXPECT_TRUE (log.contains ("Profile Total Size: 0"));
    EXPECT_TRUE (exports().isEmpty());
    EXPECT_EQ (simulated->countRequests ({managerUnit, memRequest, 0, {}, true}), 144u);

    // The third block fails: only the two good blocks count.
    profiles->setSlotMemory (1, pattern (1000));
    // Block index 2, the third block, of slot 1 fails, so 2 × 256 = 512 bytes of the 1000 are
    // exported.
    simulated->failRequests ({managerUnit, memRequest, 1, 2, true});
    command (12, juce::Array<juce::var>{1});
    auto tree = readExport (folder().getChildFile ("ROOM 1.profile"));
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree["BINARY"].getBinaryData()->getSize(), 512u);
    simulated->clearFaults();

    // A failed CRC read writes nothing.
    profiles->setSlotMemory (2, pattern (10));
    // Slot 2's CRC read fails, so only the ROOM 1 file from above remains.
    simulated->failRequests ({slotUnit, curRequest, 10, 2, true});
    command (12, juce::Array<juce::var>{2});
    EXPECT_EQ (exports().size(), 1);
    EXPECT_TRUE (log.contains ("USB Error: 2"));
}

// File names come from slot names with path separators removed, and an empty name becomes "Profile
// slot N".
TEST_F (VexProfileExportTest, SlotNamesBecomeFileNamesInsideTheFolder)
{
    build();
    const std::pair<juce::String, juce::String> cases[] = {
        {"../X", "..X.profile"}, {"A/B", "AB.profile"}, {"", "Profile slot 3.profile"}};

    for (const auto& [name, fileName] : cases)
    {
        slot (3).getChildWithProperty (IDs::name, IDs::ProfileName).setProperty (IDs::value, name, nullptr);
        profiles->setSlotMemory (3, pattern (20));
        command (12, juce::Array<juce::var>{3});
        EXPECT_TRUE (folder().getChildFile (fileName).existsAsFile()) << name;
    }

    EXPECT_EQ (exports().size(), 3);
    // "../X" must not escape the folder: it yields "..X.profile" inside it, and no "X.profile"
    // appears beside it.
    EXPECT_FALSE (folder().getSiblingFile ("X.profile").exists());
}

TEST (ProfileSlotCrc, ShiftInFormOfTheReflectedCrc32)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ (ProfileSlotCrc::compute (abc, 3), 0x9C23B812u);
    // An empty buffer given as a null pointer yields 0.
    EXPECT_EQ (ProfileSlotCrc::compute (nullptr, 0), 0u);
}

// Device names that are not valid UTF-8 are cleaned before they enter the tree, and names sent to
// the device are cut to whole characters within its field.
TEST_F (VexProfileManagerTest, SlotNamesThatAreNotUtf8AreCleanedWithOneLogLineAndNamesSentFitTheField)
{
    // Forgets which sources have already logged bad text, so the single expected log line cannot
    // have been used up by an earlier test.
    shared::ExternalTextLog::forgetSources();
    build();

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes; // what the device answers for the slot's name
        juce::String shown;         // the name in the tree, after the name model keeps its characters
        bool logged;
    };
    const auto raw = [] (const std::string& text) { return std::vector<uint8_t> (text.begin(), text.end()); };
    // "shown" also reflects the name model's allowed characters, so a valid É is dropped without a
    // log line. The last case fills all 32 bytes without a terminator, so the 31-byte read cuts
    // its character in half; this counts as a cut, not as bad text.
    const std::vector<Case> cases{
        {"Latin-1", raw (std::string ("SAL\xe0 A\0", 7)), "SAL A", true},
        {"overlong zero C0 80", raw (std::string ("MIX\xc0\x80ROOM\0", 10)), "MIXROOM", true},
        {"lone continuation byte", raw (std::string ("\x80ROOM\0", 6)), "ROOM", true},
        {"multi-byte character cut before the terminator", raw (std::string ("ATMOS \xe2\x82\0", 9)), "ATMOS ", true},
        {"valid two-byte character", raw (std::string ("CAF\xc3\x89 1\0", 8)), "CAF 1", false},
        {"valid name filling the field, a character cut by its end", raw (std::string (30, 'B') + "\xc3\xa9"),
         juce::String::repeatedString ("B", 30), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        simulated->simulateFrontPanelChange (slotUnit, 6, 6, c.bytes);
        drainReports();
        EXPECT_EQ (param (slot (6), IDs::ProfileName).toString(), c.shown);
    }

    // One line for all the bad names, naming where they came from.
    int lines = 0;

    // Counts the log lines that mention the source, which must be one for all the bad names
    // together.
    for (const auto& line : log.lines())
        lines += line.contains ("profile slot name") ? 1 : 0;

    EXPECT_EQ (lines, 1) << log.all();

    // The manager goes on: a good name still arrives.
    simulated->simulateFrontPanelChange (slotUnit, 6, 6, bytesOf ("STUDIO B"));
    drainReports();
    EXPECT_EQ (param (slot (6), IDs::ProfileName).toString(), "STUDIO B");

    // Names sent to the device fit its 32-byte field: 31 bytes of whole characters and the
    // terminator, however many characters the name has.
    const juce::String accent (juce::CharPointer_UTF8 ("\xc3\x89"));
    simulated->clearJournal();
    command (2, juce::Array<juce::var>{juce::String::repeatedString (accent, 20)});
    command (5, juce::Array<juce::var>{"A" + juce::String::repeatedString (accent, 20)});
    const auto written = sets (managerUnit);
    ASSERT_EQ (written.size(), 2u);
    EXPECT_EQ (written[0].data, bytesOf (juce::String::repeatedString (accent, 15)));
    EXPECT_EQ (written[1].data, bytesOf ("A" + juce::String::repeatedString (accent, 15)));

    // The name the log gives is the one the device holds.
    EXPECT_TRUE (log.hasLine ("New Profile named: " + juce::String::repeatedString (accent, 15))) << log.all();
    EXPECT_TRUE (log.hasLine ("Save new profile with name: A" + juce::String::repeatedString (accent, 15)))
        << log.all();
}
