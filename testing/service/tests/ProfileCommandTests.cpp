// The speaker-profile commands of the flagship and the compact device, sent by a client, reach
// the device's profile store, the device's answer comes back to the client, and the flagship's
// slot export lands under the service's home.

#include "HostScenario.h"
#include "model/IDs.h"
#include "testing/service/ProfileSlots.h"

#include <array>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
const juce::String flagshipAt{"1100000"}, compactAt{"205"};

/** "abc" and its slot check as the device computes it, and the check a table-driven CRC-32 gives,
    which the device's is not. */
const juce::String slotMemory{"616263"};
constexpr juce::int64 deviceCrc = 0x9C23B812, otherCrc = 0x352441C2;

juce::String hexOfText (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return juce::String::toHexString (utf8.getAddress(), (int) utf8.sizeInBytes(), 0).toLowerCase();
}

/** One profile command and the request it makes at each device (a journal filter). */
struct ProfileCommand
{
    int id;
    juce::var argument;
    juce::String flagshipRequest, compactRequest;
};

const juce::String flagshipSet{"request=1 get=0 unit=64 "}, compactCommand{"request=5 get=0 "};

const ProfileCommand profileCommands[] = {
    {2, "NEW ONE", flagshipSet + "cs=7 data=" + hexOfText ("NEW ONE"),
     compactCommand + "value=0 data=" + hexOfText ("NEW ONE")},
    {3, "SOUNDID ONE", flagshipSet + "cs=7 data=" + hexOfText ("SOUNDID ONE"),
     compactCommand + "value=4 data=" + hexOfText ("SOUNDID ONE")},
    {4, 0, flagshipSet + "cs=8 data=00000000", compactCommand + "value=1 data=00000000"},
    {5, "SAVED ONE", flagshipSet + "cs=15 data=" + hexOfText ("SAVED ONE"),
     compactCommand + "value=5 data=" + hexOfText ("SAVED ONE")},
    {6, 3, flagshipSet + "cs=9 data=03000000", compactCommand + "value=2 data=03"},
    {7, 0, flagshipSet + "cs=11 data=00000000", compactCommand + "value=3 data=00"},
};

/** A device with profile slots, as the host plugs it. */
struct ProfileDevice
{
    const char* family;
    const char* productId;
    const char* release;
    juce::String location;
};

const ProfileDevice profileDevices[] = {
    {"flagship", "e", "114", flagshipAt},
    {"compact", "13", "100", compactAt},
};

class ProfileCommands : public HostScenario
{
protected:
    /** Plugs the device with slots 0 to count - 1 in use ("ROOM n", at position n), connects the
        client and waits until it sees all of them whole; the uid, empty when it never did. */
    juce::String plugWithUsedSlots (const ProfileDevice& each, int count)
    {
        const auto uid = plug (each.family, each.productId, each.release, each.location);

        for (int slot = 0; slot < count; ++slot)
        {
            const auto name = "ROOM " + juce::String (slot);

            if (each.location == flagshipAt)
            {
                storeSlot (slot, name, deviceCrc);
                continue;
            }

            const auto at = "compact-change " + each.location + " 6 " + juce::String (slot) + " ";
            command (at + "0 " + hexOfText (name));
            command (at + "1 " + juce::String::formatted ("%02x000000", slot));
            command (at + "3 01000000");
        }

        // Every slot whole: name, position and the in-use flag. A slot's name arrives before its
        // position, and a move written while the mirror still shows the slot's old position
        // changes nothing there, so the client rightly sends nothing.
        juce::StringArray names;

        for (int slot = 0; slot < count; ++slot)
            names.add ("ROOM " + juce::String (slot));

        if (!connectClient (++pluggedDevices) ||
            !waitFor ([&] { return ProfileSlots::showsWhole (profiles (uid), names); }))
            return {};

        return uid;
    }

    /** The used slots' positions as "slot:position ..." in slot order. */
    juce::String usedPositions (const juce::String& uid) const { return ProfileSlots::usedPositions (profiles (uid)); }

    /** Writes a slot's position as a client does when the user drags it in the list. */
    void movePosition (const juce::String& uid, int slot, int position)
    {
        ServiceClient::findParam (childWithIndex (profiles (uid), IDs::Profile, slot), IDs::ProfileIndex)
            .setProperty (IDs::value, position, nullptr);
    }

    int pluggedDevices = 0;

    juce::ValueTree profiles (const juce::String& uid) const
    {
        return device (uid).getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
    }

    juce::var profileParam (const juce::String& uid, const juce::String& name) const
    {
        return ServiceClient::findParam (profiles (uid), name)[IDs::value];
    }

    juce::var slotParam (const juce::String& uid, int slot, const juce::String& name) const
    {
        return ProfileSlots::param (profiles (uid), slot, name);
    }

    /** Stores a valid flagship slot holding "abc" with that check, reported to the service. */
    void storeSlot (int slot, const juce::String& name, juce::int64 crc)
    {
        command ("profile-slot " + flagshipAt + " " + juce::String (slot) + " {\"name\": \"" + name +
                 "\", \"valid\": 1, \"memory\": \"" + slotMemory + "\", \"crc\": " + juce::String (crc) + "}");
    }

    bool sendWithArgument (const juce::String& uid, int id, const juce::var& argument)
    {
        return sendCommand (uid, id, juce::Array<juce::var>{argument});
    }

    static juce::ValueTree readExport (const juce::File& file, bool& wholeFile)
    {
        juce::FileInputStream stream (file);

        if (!stream.openedOk())
            return {};

        auto tree = juce::ValueTree::readFromStream (stream);
        wholeFile = stream.isExhausted();
        return tree;
    }
};
} // namespace

TEST_F (ProfileCommands, FlagshipCommandsReachTheProfileUnitsAndTheDoneFlagMovesEachTime)
{
    const auto uid = plug ("flagship", "e", "114", flagshipAt);
    storeSlot (0, "ROOM A", deviceCrc);
    storeSlot (1, "ROOM B", otherCrc);
    ASSERT_TRUE (connectClient (1));
    ASSERT_TRUE (waitFor ([&] { return slotParam (uid, 1, IDs::ProfileName) == "ROOM B"; }));

    for (const auto& each : profileCommands)
    {
        SCOPED_TRACE ("command " + juce::String (each.id));
        const auto doneBefore = profileParam (uid, IDs::ProfileManagerDone);
        ASSERT_TRUE (sendWithArgument (uid, each.id, each.argument));
        EXPECT_TRUE (waitForRequests (flagshipAt, each.flagshipRequest));

        // Every finished operation changes the flag, alternating between 1 and 2.
        EXPECT_TRUE (waitFor (
            [&]
            {
                const auto done = profileParam (uid, IDs::ProfileManagerDone);
                return done != doneBefore && ((int) done == 1 || (int) done == 2);
            }));
    }

    // The device's changes came back: new profiles in free slots, slot 3 deleted and then filled
    // again by the duplicate of slot 0.
    EXPECT_TRUE (waitFor ([&] { return slotParam (uid, 2, IDs::ProfileName) == "NEW ONE"; }));
    EXPECT_TRUE (waitFor ([&] { return slotParam (uid, 3, IDs::ProfileName) == "ROOM A"; }));
    EXPECT_TRUE (waitFor ([&] { return slotParam (uid, 4, IDs::ProfileName) == "SAVED ONE"; }));

    // Slots out of range are refused before anything reaches the device.
    command ("journal-clear " + flagshipAt);

    for (const int id : {6, 7, 12})
        ASSERT_TRUE (sendWithArgument (uid, id, 300));

    EXPECT_TRUE (sandbox.getLog().waitForLine ("Invalid profile slot: 300", 3));
    EXPECT_TRUE (journal (flagshipAt, "unit=64").isEmpty());
}

TEST_F (ProfileCommands, FlagshipSwitchAndRenameEachEndWithTheDoneReport)
{
    const auto uid = plug ("flagship", "e", "114", flagshipAt);
    storeSlot (0, "ROOM A", deviceCrc);
    storeSlot (1, "ROOM B", otherCrc);
    ASSERT_TRUE (connectClient (1));
    ASSERT_TRUE (waitFor ([&] { return slotParam (uid, 1, IDs::ProfileName) == "ROOM B"; }));

    // A client's import into a slot that is not active switches to it, and one under another
    // name renames it; each waits for the device to report the end of the operation.
    struct Write
    {
        const char* what;
        int slot;
        juce::String param;
        juce::var value;
        juce::String request;
    };

    const Write writes[] = {
        {"switch", -1, IDs::currentProfileKey, 1, flagshipSet + "cs=6 data=01000000"},
        {"rename", 1, IDs::ProfileName, "studio", "request=1 get=0 unit=66 cs=6 data=" + hexOfText ("STUDIO")},
    };

    for (const auto& each : writes)
    {
        SCOPED_TRACE (each.what);
        const auto doneBefore = profileParam (uid, IDs::ProfileManagerDone);
        const auto parent = each.slot < 0 ? profiles (uid) : childWithIndex (profiles (uid), IDs::Profile, each.slot);
        ServiceClient::findParam (parent, each.param).setProperty (IDs::value, each.value, nullptr);
        EXPECT_TRUE (waitForRequests (flagshipAt, each.request));
        EXPECT_TRUE (waitFor (
            [&]
            {
                const auto done = profileParam (uid, IDs::ProfileManagerDone);
                return done != doneBefore && ((int) done == 1 || (int) done == 2);
            }));
    }
}

TEST_F (ProfileCommands, AProfileMovedToAnotherPositionShiftsTheProfilesBetween)
{
    for (const auto& device : profileDevices)
    {
        SCOPED_TRACE (device.family);
        const auto uid = plugWithUsedSlots (device, 4);
        ASSERT_FALSE (uid.isEmpty());
        const auto unusedPosition = slotParam (uid, 5, IDs::ProfileIndex);

        // A client writes the slot's new position, as a drag in the profile list does; the device
        // reports every position that changed, so no two profiles share one.
        struct Move
        {
            int slot, position;
            const char* positions; // of the used slots afterwards
        };

        const Move moves[] = {
            {3, 0, "0:1 1:2 2:3 3:0"}, // up: the profiles between move down one
            {0, 3, "0:3 1:1 2:2 3:0"}, // down: the profiles between move up one
            {1, 1, "0:3 1:1 2:2 3:0"}, // to its own position: nothing moves
        };

        for (const auto& each : moves)
        {
            SCOPED_TRACE ("slot " + juce::String (each.slot) + " to " + juce::String (each.position));
            movePosition (uid, each.slot, each.position);
            EXPECT_TRUE (waitFor ([&] { return usedPositions (uid) == each.positions; })) << usedPositions (uid);
        }

        EXPECT_EQ (slotParam (uid, 5, IDs::ProfileIndex), unusedPosition) << "an unused slot is in no list";
    }
}

TEST_F (ProfileCommands, ANewProfileAfterMovesTakesAPositionNoOtherProfileHolds)
{
    for (const auto& device : profileDevices)
    {
        SCOPED_TRACE (device.family);
        const auto uid = plugWithUsedSlots (device, 3);
        ASSERT_FALSE (uid.isEmpty());

        // Slot 1 emptied and slot 2 moved to the top leave slot 1's number held as a position by
        // slot 0; the profile the device then stores in slot 1 goes to the end of the list.
        ASSERT_TRUE (sendWithArgument (uid, 6, 1));
        ASSERT_TRUE (waitFor ([&] { return usedPositions (uid) == "0:0 2:2"; })) << usedPositions (uid);
        movePosition (uid, 2, 0);
        ASSERT_TRUE (waitFor ([&] { return usedPositions (uid) == "0:1 2:0"; })) << usedPositions (uid);

        ASSERT_TRUE (sendWithArgument (uid, 2, "NEW ONE"));
        EXPECT_TRUE (waitFor ([&] { return slotParam (uid, 1, IDs::ProfileName) == "NEW ONE"; }));
        EXPECT_TRUE (waitFor ([&] { return usedPositions (uid) == "0:1 1:2 2:0"; })) << usedPositions (uid);

        // A duplicate goes to the end as well.
        ASSERT_TRUE (sendWithArgument (uid, 7, 2));
        EXPECT_TRUE (waitFor ([&] { return usedPositions (uid) == "0:1 1:2 2:0 3:3"; })) << usedPositions (uid);
    }
}

TEST_F (ProfileCommands, AnExportedSlotReadsBackAsOneTreeCheckedAgainstTheDevice)
{
    const auto uid = plug ("flagship", "e", "114", flagshipAt);
    const juce::String names[] = {"ROOM A", "ROOM B"};
    const juce::int64 crcs[] = {deviceCrc, otherCrc};

    for (int slot = 0; slot < 2; ++slot)
        storeSlot (slot, names[slot], crcs[slot]);

    ASSERT_TRUE (connectClient (1));
    ASSERT_TRUE (waitFor ([&] { return slotParam (uid, 1, IDs::ProfileName) == "ROOM B"; }));

    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE ("slot " + juce::String (slot));
        ASSERT_TRUE (sendWithArgument (uid, 12, slot));
        const auto file = serviceDataFolder().getChildFile (names[slot] + ".profile");
        ASSERT_TRUE (waitFor ([&] { return file.existsAsFile(); })) << file.getFullPathName();

        bool wholeFile = false;
        juce::ValueTree tree;
        ASSERT_TRUE (waitFor (
            [&]
            {
                tree = readExport (file, wholeFile);
                return tree.isValid();
            }));
        EXPECT_TRUE (wholeFile);
        EXPECT_EQ (tree.getType(), IDs::Profile);
        EXPECT_EQ (tree[IDs::ProfileName].toString(), names[slot]);
        EXPECT_EQ ((bool) tree[IDs::ProfileValid], slot == 0) << "the check follows the device's CRC";
        EXPECT_EQ ((int) tree["CRC"], (int) crcs[slot]);
        ASSERT_NE (tree["BINARY"].getBinaryData(), nullptr);
        EXPECT_EQ (tree["BINARY"].getBinaryData()->toString(), "abc");
    }
}

TEST_F (ProfileCommands, CompactCommandsBecomeVendorCommandsAndTheReadyFlagFollowsTheDevice)
{
    const auto uid = plug ("compact", "13", "100", compactAt);
    ASSERT_TRUE (connectClient (1));
    ASSERT_TRUE (waitFor ([&] { return (int) profileParam (uid, IDs::ProfileManagerDone) == 1; }));

    for (const auto& each : profileCommands)
    {
        SCOPED_TRACE ("command " + juce::String (each.id));
        command ("journal-clear " + compactAt);
        ASSERT_TRUE (sendWithArgument (uid, each.id, each.argument));
        ASSERT_TRUE (waitForRequests (compactAt, each.compactRequest));

        // The flag drops to 0 at the device right after the command, and the device's ready
        // report brings it back.
        const auto sent = journal (compactAt, each.compactRequest).getFirst();
        ASSERT_TRUE (waitForRequests (compactAt, "request=1 get=0 type=7 instance=0 parameter=4 data=00000000"));
        const auto reset = journal (compactAt, "request=1 get=0 type=7 instance=0 parameter=4").getFirst();
        EXPECT_GT ((juce::int64) reset["t"], (juce::int64) sent["t"]);

        // The service reads the device's flag again once the device reports it ready.
        EXPECT_TRUE (waitFor (
            [&]
            {
                const auto reads = journal (compactAt, "request=1 get=1 type=7 instance=0 parameter=4");
                return !reads.isEmpty() && (juce::int64) reads.getLast()["t"] > (juce::int64) reset["t"];
            }));
        EXPECT_TRUE (waitFor ([&] { return (int) profileParam (uid, IDs::ProfileManagerDone) == 1; }));
    }

    // No export on this device, and slots out of range are refused.
    command ("journal-clear " + compactAt);

    for (const int id : {6, 7, 12})
        ASSERT_TRUE (sendWithArgument (uid, id, 300));

    EXPECT_TRUE (sandbox.getLog().waitForLine ("Invalid profile slot: 300", 2));
    EXPECT_TRUE (journal (compactAt, "request=5").isEmpty());
    EXPECT_FALSE (serviceDataFolder().isDirectory() &&
                  serviceDataFolder().getNumberOfChildFiles (juce::File::findFiles, "*.profile") > 0);
}
