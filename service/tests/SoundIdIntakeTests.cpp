// The SoundID profile intake: profiles from the link (112, 113) and from device command 8 are
// offered to the control clients on a loopback main link, and their answers, matched to the
// offers each connection was sent, start the import on the simulated devices.

#include "SoundIdTestService.h"

#include "controller/NetworkController.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/network/RawPeer.h"
#include "transport/PeerFrame.h"

using namespace corvane::test;
using namespace corvane::test::soundid;
namespace IDs = shared::IDs;

namespace
{
// Drives profile offers through the SoundIdService fixture and checks each reaction. A link client
// sends 112 or 113 requests, or a command 8 arrives, and each accepted profile reaches the control
// clients as a "109 <name>" relay. Answers come back as SoundIdImportProfileMessage, either from
// the pair's client or from a SecondClient. The tests then check the link statuses, the relays,
// the log lines and the import handler's state. The fixture's received vector piles up statuses
// across calls, so statuses(n) returns the whole history. newOperation is the flagship operation
// expected last after an import into a new profile.
constexpr int newOperation = 7;

// Frames a 112 request whose body is the profile JSON as a text field.
Bytes profileRequest (const juce::String& json)
{
    return frame (join ({header (112), text (json.toStdString())}));
}

// Frames a 113 request that carries every byte of the encrypted block as raw bytes.
Bytes encryptedRequest (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return frame (join ({header (113), bytes (Bytes (data, data + block.getSize()))}));
}

// Builds a one-channel profile named name, whose channel holds one six-number section;
// offerProfile expects its relay to carry this name.
juce::String documentNamed (const juce::String& name)
{
    ProfileDocument document;
    document.name = name;
    document.channels.push_back ({"L", -1.0, 0.0, "[[1, 0, 0, 1, 0, 0]]"});
    return document.toJson();
}

/** A second control client: a bare peer that announces itself on the main link and answers. */
struct SecondClient
{
    // Connects a raw peer to the server's TCP port and announces a fixed node id as a control
    // client, then waits until the server lists that node as connected, so later answers come from
    // a known connection.
    explicit SecondClient (corvane::network::NetworkController& server)
        : peer (server.getTcpPort())
    {
        peer.announce (0x5ec0d, corvane::network::NodeType::ControlClient);
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                return server.getNodeManager().getNode (0x5ec0d) != nullptr &&
                       server.getNodeManager().getNode (0x5ec0d)->isConnected();
            }));
    }

    // Serialises an import answer, frames it with PeerFrame and writes it straight to the socket;
    // in these tests mode 0 imports into a new profile and mode 1 overwrites slot index.
    void answer (int accepted, int mode, const juce::String& name, int index = 0)
    {
        shared::messages::SoundIdImportProfileMessage message;
        message.accepted = accepted;
        message.mode = mode;
        message.profileName = name;
        message.profileIndex = index;
        const auto payload = corvane::network::NetworkController::serialise (
            [&message] (corvane::network::NetworkStream& stream) { message.serialise (stream); }, 65000);
        const auto framed = corvane::network::PeerFrame::encode (payload);
        peer.send (framed.getData(), framed.getSize());
    }

    RawPeer peer;
};
} // namespace

class SoundIdIntake : public TemporaryHomeTest
{
protected:
    // Starts the service with the flagship device and opens the link client; the replaced-offer
    // test calls this again after rebuilding service.
    void SetUp() override
    {
        service->start (SoundIdService::flagship);
        raw = service->connectLink();
    }

    /** The statuses the link client has received so far (waits for `count`). */
    std::vector<std::uint32_t> statuses (size_t count)
    {
        // Reads replies until count statuses are held in total; a missing reply ends the loop
        // early, so the vector can be shorter than count and the comparison fails instead of
        // hanging.
        while (received.size() < count)
        {
            const auto reply = SoundIdService::nextReply (*raw);

            if (!reply.has_value())
                break;

            received.push_back (statusOf (*reply));
        }

        return received;
    }

    /** Whether nothing more arrives at the link client for a while. */
    bool linkStaysQuiet()
    {
        // Pumps for 300 ms first so that a late reply has time to arrive before checking that no
        // frame is pending.
        pumpFor (300);
        return !raw->nextFrame().has_value();
    }

    // relays is the running total of relays in the test, not the count for this call; the newest
    // relay must be the "109 name" offer.
    void offerProfile (const juce::String& name, size_t relays)
    {
        raw->send (profileRequest (documentNamed (name)));
        ASSERT_TRUE (service->waitForRelays ((int) relays));
        ASSERT_EQ (service->clientRelays.relays[(int) relays - 1], "109 " + name);
    }

    // Answers from the pair's own client, which was connected when every offer went out.
    void answer (int accepted, int mode = 0, const juce::String& name = "NEW", int index = 0)
    {
        service->answer (service->pair.getClient(), accepted, mode, name, index);
    }

    /** Pumps until the log says that an import began (generously). */
    bool importStarted()
    {
        return pumpUntil ([&] { return importLogged(); });
    }

    /** Whether the log says that an import began. */
    bool importLogged() const { return service->log.contains ("New Profile named: "); }

    // Rebuilt on each pass of the replaced-offer test.
    std::unique_ptr<SoundIdService> service = std::make_unique<SoundIdService>();
    std::unique_ptr<RawSoundIdClient> raw;
    std::vector<std::uint32_t> received;
};

TEST_F (SoundIdIntake, AnAcceptedProfileIsImportedIntoANewProfile)
{
    offerProfile ("FIRST", 1);
    // Status 0 means the profile was taken and offered.
    EXPECT_EQ (statuses (1), std::vector<std::uint32_t> ({0}));

    // Mode 0 imports into a new profile named MY ROOM, and the link gets a second status 0.
    answer (1, 0, "MY ROOM");
    EXPECT_EQ (statuses (2), std::vector<std::uint32_t> ({0, 0}));
    EXPECT_TRUE (service->log.contains ("New Profile named: MY ROOM"));
    EXPECT_EQ (service->flagshipOperations().back(), newOperation);
}

TEST_F (SoundIdIntake, ADeclineAnswersFourAndAnotherClientMayStillAccept)
{
    // Connected before the offer, so this connection is owed an answer too.
    SecondClient second (service->pair.getServer());
    offerProfile ("FIRST", 1);
    answer (0);
    EXPECT_EQ (statuses (2), std::vector<std::uint32_t> ({0, 4}));
    // The decline's handler sends its status last: it started nothing.
    EXPECT_FALSE (importLogged());

    // The decline did not close the offer for the other connection, so its acceptance still
    // imports.
    second.answer (1, 0, "FROM SECOND");
    EXPECT_EQ (statuses (3), std::vector<std::uint32_t> ({0, 4, 0}));
    EXPECT_TRUE (service->log.contains ("New Profile named: FROM SECOND"));
}

TEST_F (SoundIdIntake, AnAnswerToAReplacedOfferDoesNothing)
{
    // One pass declines the replaced offer and one accepts it; each pass starts with a fresh
    // service and an empty received.
    for (const auto firstAnswer : {0, 1})
    {
        SCOPED_TRACE (firstAnswer == 0 ? "the replaced offer declined" : "the replaced offer accepted");
        service.reset();
        service = std::make_unique<SoundIdService>();
        received.clear();
        SetUp();

        offerProfile ("FIRST", 1);
        offerProfile ("SECOND", 2);
        EXPECT_EQ (statuses (2), std::vector<std::uint32_t> ({0, 0}));

        // The client answers both offers in order: the first answer is for the replaced one.
        answer (firstAnswer, 0, "FOR FIRST");
        // Its handler ends with this line: it has started nothing by then.
        EXPECT_TRUE (
            pumpUntil ([&] { return service->log.contains ("answered an offer that a newer profile replaced"); }));
        // A stale answer gives no status on the link at all.
        EXPECT_TRUE (linkStaysQuiet());
        EXPECT_FALSE (importLogged());

        answer (1, 0, "FOR SECOND");
        EXPECT_EQ (statuses (3), std::vector<std::uint32_t> ({0, 0, 0}));
        EXPECT_TRUE (importStarted());
        // The handler has left IDLE, so the answer to the newest offer started the import.
        EXPECT_EQ (service->soundId->getImportHandler()->getImportState() != SoundIdProfileImportHandler::IDLE, true);
        EXPECT_TRUE (service->log.contains ("New Profile named: FOR SECOND"));
        EXPECT_FALSE (service->log.contains ("New Profile named: FOR FIRST"));
    }
}

TEST_F (SoundIdIntake, AConnectionThatWasOfferedNothingAndADoubleAcceptChangeNothing)
{
    offerProfile ("FIRST", 1);
    EXPECT_EQ (statuses (1), std::vector<std::uint32_t> ({0}));
    // This connection joins after FIRST was offered, so its answer is logged as owing none and
    // gives no status.
    SecondClient late (service->pair.getServer()); // connected after the offer
    late.answer (1, 0, "LATE");
    EXPECT_TRUE (pumpUntil ([&] { return service->log.contains ("owes no answer"); }));
    EXPECT_TRUE (linkStaysQuiet());
    answer (0);
    EXPECT_EQ (statuses (2), std::vector<std::uint32_t> ({0, 4}));

    // Two acceptances of one offer (two clients, or one answering twice) import once.
    offerProfile ("SECOND", 2);
    answer (1, 0, "ONCE");
    late.answer (1, 0, "ONCE");
    // The two acceptances give a single 0 after the offer's; the second one is only logged as
    // already started.
    EXPECT_EQ (statuses (4), std::vector<std::uint32_t> ({0, 4, 0, 0}));
    EXPECT_TRUE (pumpUntil ([&] { return service->log.contains ("has already started"); }));
    EXPECT_TRUE (linkStaysQuiet());

    // Counts import lines over the whole log to show that both offers together started exactly one
    // import.
    const auto lines = juce::StringArray::fromLines (service->log.all());
    int imports = 0;

    for (const auto& line : lines)
        imports += line.contains ("New Profile named: ") ? 1 : 0;

    EXPECT_EQ (imports, 1);
}

TEST_F (SoundIdIntake, AcceptancesThatCannotStartAnImportAnswerThree)
{
    struct Case
    {
        const char* name;
        int mode, index;
    };

    // replies grows by two per case: the offer's 0, then the refusal's 3.
    size_t relays = 0, replies = 0;

    // Mode 2 is unknown, and slots 32 and -1 lie outside what an overwrite takes, so each case
    // answers 3 and leaves the handler IDLE.
    for (const auto& c :
         {Case{"unknown mode", 2, 0}, Case{"slot beyond the range", 1, 32}, Case{"negative slot", 1, -1}})
    {
        SCOPED_TRACE (c.name);
        offerProfile (c.name, ++relays);
        answer (1, c.mode, "X", c.index);
        replies += 2;
        EXPECT_EQ (statuses (replies).back(), 3u);
        EXPECT_EQ (service->soundId->getImportHandler()->getImportState(), SoundIdProfileImportHandler::IDLE);
    }

    // Without an active-slot param an overwrite cannot start either.
    auto profiles = service->state (SoundIdService::flagshipPid).getChildWithName (IDs::Profiles);
    offerProfile ("NO SLOT PARAM", ++relays);
    // The currentProfileKey param goes after the offer but before the answer, so it is the
    // answer's overwrite that fails.
    profiles.removeChild (shared::ValueTreeHelpers::getParameter (profiles, IDs::currentProfileKey, true), nullptr);
    answer (1, 1, "X", 2);
    EXPECT_EQ (statuses (replies + 2).back(), 3u);
}

TEST_F (SoundIdIntake, EncryptedProfilesNeedTheKey)
{
    const auto json = documentNamed ("SECRET");
    // Encrypted with the key the service holds, so it decrypts and is offered.
    raw->send (encryptedRequest (SoundIdService::encrypt (json, SoundIdService::testKey)));
    EXPECT_EQ (statuses (1), std::vector<std::uint32_t> ({0}));
    ASSERT_TRUE (service->waitForRelays (1));
    EXPECT_EQ (service->clientRelays.relays[0], "109 SECRET");
    // handled gets one entry per 113 request, true when it decrypted.
    EXPECT_EQ (service->handled, std::vector<bool> ({true}));

    // Another key, or none at all: refused, and the service shows its import-error notice.
    auto otherKey = SoundIdService::testKey;
    // Flipping every bit of the first byte gives a different key.
    otherKey[0] ^= 0xff;
    raw->send (encryptedRequest (SoundIdService::encrypt (json, otherKey)));
    EXPECT_EQ (statuses (2).back(), 3u);

    service->soundId->setProfileKey (std::nullopt);
    raw->send (encryptedRequest (SoundIdService::encrypt (json, SoundIdService::testKey)));
    EXPECT_EQ (statuses (3).back(), 3u);
    EXPECT_EQ (service->handled, std::vector<bool> ({true, false, false}));
    EXPECT_TRUE (service->log.contains ("no SoundID key is set"));
    // Neither refused request was relayed.
    EXPECT_EQ (service->clientRelays.relays.size(), 1);
}

TEST_F (SoundIdIntake, CommandEightTakesPlainEncryptedAndInvalidFiles)
{
    // Sends command 8 from the pair's client to the server's connection, as a control client
    // would; the file travels as the command's value.
    auto sendFile = [&] (int deviceKey, const juce::MemoryBlock& file)
    {
        auto* server = service->pair.getClient().getNodeManager().getNode (service->pair.getServerId());
        shared::messages::CommandMessage<106> command;
        command.commandId = 8;
        command.deviceKey = deviceKey;
        command.value = file;
        service->pair.getClient().sendMessage (command, corvane::network::NetworkController::ToConnection,
                                               server->getConnectionId());
    };

    const auto flagshipKey = (int) service->device (SoundIdService::flagshipPid)[IDs::key];
    const auto plain = documentNamed ("PLAIN");
    sendFile (flagshipKey, juce::MemoryBlock (plain.toRawUTF8(), plain.getNumBytesAsUTF8()));
    ASSERT_TRUE (service->waitForRelays (1));
    EXPECT_EQ (service->clientRelays.relays[0], "109 PLAIN");

    sendFile (flagshipKey, SoundIdService::encrypt (documentNamed ("ENCRYPTED"), SoundIdService::testKey));
    ASSERT_TRUE (service->waitForRelays (2));
    EXPECT_EQ (service->clientRelays.relays[1], "109 ENCRYPTED");

    // Bytes that are neither profile JSON nor decryptable give a 110 invalid-file notice instead
    // of an offer; sizeof minus one drops the terminator.
    const char invalid[] = "\x01\x02\x03 not a profile";
    sendFile (flagshipKey, juce::MemoryBlock (invalid, sizeof (invalid) - 1));
    ASSERT_TRUE (service->waitForRelays (3));
    EXPECT_EQ (service->clientRelays.relays[2], "110 Profile import failed due to an invalid file.");

    // The answer to a command-8 offer imports, and nothing goes to the link.
    answer (0);
    answer (1, 0, "FROM FILE");
    EXPECT_TRUE (importStarted());
    EXPECT_TRUE (linkStaysQuiet());
    // The command carried the flagship's key, so its state is the import target.
    EXPECT_EQ (service->soundId->getImportHandler()->getDeviceState(), service->state (SoundIdService::flagshipPid));
}

TEST_F (SoundIdIntake, CommandEightOnADaxImportsIntoTheFlagshipAndWithoutTargetRefuses)
{
    service->plug (SoundIdService::dax);
    const auto daxDevice = service->device (SoundIdService::daxPid);
    ASSERT_TRUE (daxDevice.isValid());
    // The Dax device must list command 8 among its CMDs for the dispatch to reach the intake.
    ASSERT_TRUE (daxDevice.getChildWithName (IDs::CMDs).getChildWithProperty (IDs::value, 8).isValid());

    const auto plain = documentNamed ("DAX");
    shared::messages::CommandMessage<106> command;
    command.commandId = 8;
    command.deviceKey = (int) daxDevice[IDs::key];
    command.value = juce::MemoryBlock (plain.toRawUTF8(), plain.getNumBytesAsUTF8());
    // Dispatches straight into the service's command handler, not over the main link.
    service->commands.dispatchCommand (command);
    ASSERT_TRUE (service->waitForRelays (1));
    EXPECT_EQ (service->soundId->getImportHandler()->getDeviceState(), service->state (SoundIdService::flagshipPid));

    // Without a flagship or compact device: refused before anything is offered.
    auto flagshipTree = service->device (SoundIdService::flagshipPid);
    // With the flagship out of the published devices tree, no target is left.
    service->publisher->getDevicesTree().removeChild (flagshipTree, nullptr);
    service->commands.dispatchCommand (command);
    ASSERT_TRUE (service->waitForRelays (2));
    EXPECT_EQ (service->clientRelays.relays[1], "110 Profile import failed: no device to import into.");
    EXPECT_TRUE (service->log.contains ("Device NOT present"));
}

TEST_F (SoundIdIntake, AnImportThatEndsEarlyIsReportedAndTheNextOfferIsHandledAsUsual)
{
    // The device reports the new profile, then nothing: the wait after the data ends.
    service->soundId->setImportTimeoutMs (300);
    offerProfile ("FIRST", 1);
    // With a 300 ms timeout, the device's silence after the new profile ends the import with a 110
    // notice to the clients.
    answer (1, 0, "NO ANSWER");
    ASSERT_TRUE (service->waitForRelays (2));
    EXPECT_EQ (service->clientRelays.relays[1], "110 Profile import failed: the device did not answer.");
    // The link saw only the offer's 0 and the acceptance's 0; the failure goes to the clients
    // alone.
    EXPECT_EQ (statuses (2), std::vector<std::uint32_t> ({0, 0}));

    // The next profile is offered and imported; unplugging the device ends that import at once.
    service->soundId->setImportTimeoutMs (60000);
    // The total is 3 because the failure notice was the second relay.
    offerProfile ("SECOND", 3);
    answer (1, 0, "UNPLUGGED");
    ASSERT_TRUE (pumpUntil ([&] { return service->log.contains ("New Profile named: UNPLUGGED"); }));
    service->flagshipDevice->unplug();
    // Removing the facade ends the import long before the 60 s timeout.
    service->usbDevices.removeDevice (service->flagshipDevice->getFacade());
    ASSERT_TRUE (service->waitForRelays (4)) << service->log.all();
    EXPECT_EQ (service->clientRelays.relays[3], "110 Profile import failed: the device did not answer.");
    EXPECT_TRUE (service->log.contains ("SoundID import stopped: the device was removed"));
}
