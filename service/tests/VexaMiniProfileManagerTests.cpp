/*
 * Tests the compact profile manager: the tree it builds, its read of the profile slots through the
 * synchroniser, the commands it handles through the command manager, and its parameter writes and
 * device reports. build() is kept separate from SetUp so that a test can construct the manager
 * without a synchroniser. command() wraps the arguments in a command message for device key 3, the
 * key SetUp gives the device tree. Effects that the device reports back only appear after
 * compact.drain().
 */
#include "CompactTestDevice.h"
#include "TestInterfaces.h"

#include "Device/USB/VexaMini/VexaMiniProfileManager.h"
#include "commands/CommandManager.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
/** The compact profile manager over a populated simulated device. */
class VexaMiniProfileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (compact.device, nullptr);
        // This key matches the deviceKey that command() puts in every message.
        deviceTree.setProperty (IDs::key, 3, nullptr);
    }

    void build (bool withSynchroniser = true)
    {
        // Passing nullptr for the synchroniser gives a manager that performs no device reads, as
        // WithoutSynchroniserNothingIsRead checks.
        manager = std::make_unique<VexaMiniProfileManager> (compact.controls.get(), state, deviceTree,
                                                            interface.getValueModelService(), &commands,
                                                            withSynchroniser ? compact.synchroniser.get() : nullptr);
    }

    void command (int id, juce::var arguments)
    {
        shared::messages::CommandMessage<106> message;
        message.commandId = id;
        message.deviceKey = 3;
        message.value = std::move (arguments);
        // Tests inspect the sent commands straight after this call, so the dispatch and the device
        // command happen synchronously.
        commands.dispatchCommand (message);
    }

    juce::ValueTree profiles() const { return state.getChildWithName (IDs::Profiles); }
    juce::ValueTree slot (int n) const { return profiles().getChildWithProperty (IDs::index, n); }

    // A missing child gives an invalid tree, and its value property reads as a void var.
    static juce::var value (juce::ValueTree parent, const juce::String& name)
    {
        return parent.getChildWithProperty (IDs::name, name)[IDs::value];
    }

    LogCapture log;
    CompactTestDevice compact;
    BareInterface interface;
    corvane::network::MessageClientMap map;
    shared::CommandManager commands{map};
    juce::ValueTree deviceTree{IDs::Device};
    juce::ValueTree state{IDs::State};
    std::unique_ptr<VexaMiniProfileManager> manager;
};

// The terminator is appended after the UTF-8 bytes, so the size counts bytes rather than
// characters.
std::vector<uint8_t> nulTerminated (const juce::String& text)
{
    std::vector<uint8_t> bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    bytes.push_back (0);
    return bytes;
}

TEST_F (VexaMiniProfileManagerTest, BuildsTheTreeAndReadsTheDevice)
{
    build();

    const auto node = profiles();
    // After the four manager parameters come the per-slot nodes, which the slot() helper finds by
    // their index property.
    ASSERT_EQ (node.getNumChildren(), 36);
    const juce::StringArray managerParams{IDs::unsavedChanges, IDs::currentProfileKey, IDs::trim,
                                          IDs::ProfileManagerDone};

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (node.getChild (i)[IDs::name].toString(), managerParams[i]);

    // Value models: current profile, done, trim, name, position.
    const auto vms = interface.getValueModelService().getDescriptions();
    // By the order in the comment above, trim is the third description from the end.
    const auto trimModel = vms.getChild (vms.getNumChildren() - 3);
    EXPECT_EQ (trimModel[IDs::valType].toString(), "f");
    EXPECT_EQ (trimModel.getChild (0)[IDs::displayUnit].toString(), "dB");

    EXPECT_EQ (value (slot (1), IDs::ProfileName).toString(), "SLOT 1");
    EXPECT_EQ ((int) value (slot (1), IDs::ProfileValid), 1);
    EXPECT_EQ (value (slot (7), IDs::ProfileName).toString(), "");
    EXPECT_EQ ((int) value (slot (7), IDs::ProfileIndex), 7);
    EXPECT_EQ ((int) value (node, IDs::ProfileManagerDone), 1);
    // One registered command for each command id from 2 to 7, which are the ids exercised below.
    EXPECT_EQ (deviceTree.getChildWithName (IDs::CMDs).getNumChildren(), 6);
    // Building the manager and reading the device writes nothing to it.
    EXPECT_EQ (compact.countWrites(), 0u);
    EXPECT_TRUE (compact.errors.isEmpty());
}

TEST_F (VexaMiniProfileManagerTest, WithoutSynchroniserNothingIsRead)
{
    build (false);
    // Because nothing is read, slot 0 keeps its initial name, and the journal shows that no
    // transfer happened at all.
    EXPECT_EQ (value (slot (0), IDs::ProfileName).toString(), "UNASSIGNED");
    EXPECT_TRUE (compact.simulated->getJournal().empty());
}

TEST_F (VexaMiniProfileManagerTest, CommandsAndTheReadyFlag)
{
    build();
    const juce::String forty ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ");
    const auto cut = forty.substring (0, 31);

    struct Case
    {
        int command;
        juce::var argument;
        uint16_t message;
        std::vector<uint8_t> bytes;
        juce::String logLine;
    };

    // Commands 2 and 5 cut the name to 31 characters, which is 32 bytes with the terminator.
    // Command 3 keeps all 40 characters and sends 41 bytes. The command ids map to device messages
    // as 2→0, 3→4, 4→1, 5→5, 6→2 and 7→3. Save sends four zero bytes, while delete and duplicate
    // send the slot number as a single byte.
    const Case cases[] = {
        {2, juce::Array<juce::var>{forty}, 0, nulTerminated (cut), "New Profile named: " + cut},
        {3, juce::Array<juce::var>{forty}, 4, nulTerminated (forty), "New SoundID Profile named: " + forty},
        {4, juce::Array<juce::var>{0}, 1, {0, 0, 0, 0}, "Save Current Profile"},
        {5, juce::Array<juce::var>{forty}, 5, nulTerminated (cut), "New Profile named: " + cut},
        {6, juce::Array<juce::var>{5}, 2, {5}, "Delete Profile slot: 5"},
        {7, juce::Array<juce::var>{3}, 3, {3}, "Duplicate Profile slot:3"},
    };

    for (const auto& c : cases)
    {
        const auto before = compact.simulated->getCommands().size();
        // Counts earlier writes to the ready flag (7/0/4) so that the check after the command only
        // looks at the new write.
        const auto readyWrites = compact.writes (7, 0, 4).size();
        command (c.command, c.argument);
        const auto sent = compact.simulated->getCommands();
        ASSERT_EQ (sent.size(), before + 1) << c.command;
        EXPECT_EQ (sent.back().first, c.message) << c.command;
        EXPECT_EQ (sent.back().second, c.bytes) << c.command;
        EXPECT_TRUE (log.contains (c.logLine)) << c.logLine;

        // The flag drops to 0 (written to the device because it was 1) until the device reports.
        EXPECT_EQ ((int) value (profiles(), IDs::ProfileManagerDone), 0);
        ASSERT_EQ (compact.writes (7, 0, 4).size(), readyWrites + 1);
        EXPECT_EQ (compact.writes (7, 0, 4).back(), (std::vector<uint8_t>{0, 0, 0, 0}));
        // Draining lets the simulated device act and report the flag back as 1.
        compact.drain();
        EXPECT_EQ ((int) value (profiles(), IDs::ProfileManagerDone), 1) << c.command;
    }

    // The device acted: the new profiles are in the tree.
    EXPECT_EQ (value (slot (2), IDs::ProfileName).toString(), cut);
    EXPECT_EQ ((int) value (slot (3), IDs::SoundIdProfile), 1);

    // A second command while the flag is already 0 writes no second 0.
    command (4, juce::Array<juce::var>{0});
    const auto zeros = compact.writes (7, 0, 4).size();
    command (4, juce::Array<juce::var>{0});
    EXPECT_EQ (compact.writes (7, 0, 4).size(), zeros);
}

TEST_F (VexaMiniProfileManagerTest, NewProfileNamesFitTheSlotsNameField)
{
    build();
    // Twenty two-byte characters: fifteen fill 30 bytes, a sixteenth would leave no room for the
    // terminator within the 32 bytes of a name and its terminator.
    const auto twoByte = juce::String::charToString ((juce::juce_wchar) 0xC9);
    const auto name = juce::String::repeatedString (twoByte, 20);
    const auto fits = juce::String::repeatedString (twoByte, 15);

    for (int id : {2, 5})
    {
        command (id, juce::Array<juce::var>{name});
        ASSERT_FALSE (compact.simulated->getCommands().empty()) << id;
        EXPECT_EQ (compact.simulated->getCommands().back().second, nulTerminated (fits)) << id;
        EXPECT_LE (compact.simulated->getCommands().back().second.size(), 32u) << id;
        compact.drain();
    }
}

TEST_F (VexaMiniProfileManagerTest, BadArgumentsSendNothing)
{
    build();

    for (int id : {2, 3, 4, 5, 6, 7})
    {
        // A plain string and an empty array are both rejected by every command.
        command (id, juce::var ("text"));
        command (id, juce::Array<juce::var>{});
    }

    // Slot 300 and slot 32 are both refused, since nothing is sent. Only the log line for 300 is
    // checked.
    command (6, juce::Array<juce::var>{300});
    command (7, juce::Array<juce::var>{32});
    EXPECT_TRUE (compact.simulated->getCommands().empty());
    EXPECT_TRUE (log.contains ("Invalid profile slot: 300"));
    EXPECT_TRUE (log.contains ("Error: NewProfileHandler called without a profile name"));
    EXPECT_TRUE (log.contains ("Error: newSoundIdProfileHandler called without a profile name"));
}

TEST_F (VexaMiniProfileManagerTest, ClientWritesAndDeviceReports)
{
    build();

    // -0.5 × 256 = -128, which is sent sign-extended as {0x80, 0xFF, 0xFF, 0xFF}.
    profiles().getChildWithProperty (IDs::name, IDs::trim).setProperty (IDs::value, -0.5, nullptr);
    EXPECT_EQ (compact.writes (7, 0, 2).back(), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFF}));

    slot (4).getChildWithProperty (IDs::name, IDs::ProfileName).setProperty (IDs::value, "mix", nullptr);
    // The name is stored uppercased, and the same uppercased text is written to the device with
    // its terminator.
    EXPECT_EQ (value (slot (4), IDs::ProfileName).toString(), "MIX");
    EXPECT_EQ (compact.writes (6, 4, 0).back(), nulTerminated ("MIX"));
    slot (4).getChildWithProperty (IDs::name, IDs::ProfileIndex).setProperty (IDs::value, 9, nullptr);
    EXPECT_EQ (compact.writes (6, 4, 1).back(), (std::vector<uint8_t>{9, 0, 0, 0}));
    profiles().getChildWithProperty (IDs::name, IDs::currentProfileKey).setProperty (IDs::value, 4, nullptr);
    EXPECT_EQ (compact.writes (7, 0, 0).back(), (std::vector<uint8_t>{4, 0, 0, 0}));

    // The device's trim is read from its low 16 bits: 0xFF80 = -128, and -128 / 256 = -0.5. The
    // upper bytes 0x12 0x34 play no part.
    compact.simulated->changeOnDevice (7, 0, 2, {0x80, 0xFF, 0x12, 0x34});
    compact.simulated->changeOnDevice (6, 5, 2, {0, 0, 1, 0});
    // Any nonzero validity byte marks the slot valid, and the raw byte 7 is logged.
    compact.simulated->changeOnDevice (6, 5, 3, {7});
    compact.drain();
    EXPECT_FLOAT_EQ ((float) (double) value (profiles(), IDs::trim), -0.5f);
    EXPECT_EQ ((int) value (slot (5), IDs::SoundIdProfile), 1);
    EXPECT_EQ ((int) value (slot (5), IDs::ProfileValid), 1);
    EXPECT_TRUE (log.contains ("Profile slot 5 valid: 7"));

    // A failed read leaves the tree as it was.
    compact.simulated->changeOnDevice (6, 1, 0, SimulatedCompactPopulation::nameBytes ("GONE"));
    // The read of slot 1's new name fails. The tree keeps "SLOT 1" and the error list gains one
    // entry.
    compact.simulated->failTransfers (1, -9, 1);
    compact.drain();
    EXPECT_EQ (value (slot (1), IDs::ProfileName).toString(), "SLOT 1");
    EXPECT_EQ (compact.errors.size(), 1);
}
} // namespace
