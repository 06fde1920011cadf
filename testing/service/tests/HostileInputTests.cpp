// Input the service must not act on: tree changes and commands that come as bare datagrams, a
// client's records that would change the tree's structure, and broken, oversized and trickled
// frames on a peer link. The service keeps running and its tree stays as it was. A client that
// stops reading is closed after the stall limit while the others go on receiving.

#include "testing/service/DeviceScenario.h"
#include "testing/service/RawClient.h"

#include "controller/NetworkController.h"
#include "core/Node.h"
#include "messages/CommandMessage.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"
#include "model/NodeIdentity.h"
#include "testing/MessagePump.h"
#include "testing/network/RawPeer.h"
#include "testing/service/HostMarkerSender.h"
#include "testing/service/host/HostMarker.h"
#include "transport/PeerFrame.h"

#include <iostream>

namespace corvane::test
{
namespace
{
using namespace shared;
using Changes = shared::messages::ValueTreeMessage<105>;
using corvane::network::NetworkController;

const juce::String flagshipUid (0x1100000), compactUid (0x205);

/** The change records JUCE writes for edits of a tree, collected into one blob: what a client's
    synchroniser would send for the same edits. */
class RecordedChanges : private juce::ValueTreeSynchroniser
{
public:
    explicit RecordedChanges (const juce::ValueTree& tree)
        : juce::ValueTreeSynchroniser (tree)
    {
    }

    const juce::MemoryBlock& getBlob() const noexcept { return blob; }

private:
    void stateChanged (const void* data, size_t size) override { blob.append (data, size); }

    juce::MemoryBlock blob;
};

class HostileInput : public DeviceScenario
{
protected:
    /** The records of the edits `edit` makes to a copy of the client's mirror of the service's
        `Node` tree, so their paths are the service's own. */
    static juce::MemoryBlock changesOf (const ServiceClient& client, const std::function<void (juce::ValueTree&)>& edit)
    {
        auto copy = client.getServiceTree().createCopy();
        RecordedChanges recorder (copy);
        edit (copy);
        return recorder.getBlob();
    }

    /** The flagship's "Mute" in a `Node` tree (the mirror or a copy of it). */
    static juce::ValueTree muteIn (const juce::ValueTree& node)
    {
        for (const auto& device : node.getChildWithName (IDs::Devices))
            if (device[IDs::uid].toString() == flagshipUid)
                return ServiceClient::findParam (device.getChildWithName (IDs::State), "Mute");

        return {};
    }

    /** The changes that toggle the flagship's "Mute", after whatever `before` does. */
    static juce::MemoryBlock toggleMute (const ServiceClient& client,
                                         const std::function<void (juce::ValueTree&)>& before = {})
    {
        return changesOf (client,
                          [&] (juce::ValueTree& node)
                          {
                              if (before)
                                  before (node);

                              auto mute = muteIn (node);
                              mute.setProperty (IDs::value, 1 - (int) mute[IDs::value], nullptr);
                          });
    }

    /** The changes that toggle the flagship's "Mute", the edit named by `identity` as a client
        names its edits (no identity record when it is empty). */
    static juce::MemoryBlock toggleMuteNamed (const ServiceClient& client, const juce::String& identity)
    {
        return changesOf (client,
                          [&] (juce::ValueTree& node)
                          {
                              auto mute = muteIn (node);

                              if (identity.isNotEmpty())
                                  mute.setProperty (IDs::editTarget, identity, nullptr);

                              mute.setProperty (IDs::value, 1 - (int) mute[IDs::value], nullptr);
                          });
    }

    static corvane::network::Node* serviceNode (ServiceClient& client)
    {
        return dynamic_cast<corvane::network::Node*> (
            client.getController().getNodeManager().getNode (client.getServiceNodeId()));
    }

    /** Sends changes to the service over the client's link. */
    static void sendOverLink (ServiceClient& client, const juce::MemoryBlock& blob)
    {
        auto* service = serviceNode (client);
        ASSERT_NE (service, nullptr) << "the client has lost the service";
        Changes changes;
        changes.data = blob;
        client.getController().sendMessage (changes, NetworkController::ToConnection, service->getConnectionId());
    }

    /** The port of the service's peer listener, as the client found it. */
    static int listenerPort (ServiceClient& client)
    {
        auto* service = serviceNode (client);
        return service != nullptr ? (int) service->getTcpAddress().port : 0;
    }

    /** The service's `Devices` as a new client receives it. */
    juce::ValueTree devicesForANewClient()
    {
        auto client = connectClient ("Late client");
        return client->getDevices().createCopy();
    }

    bool isRunning() { return !host->getProcess().hasExited() && host->send ("devices").ok; }
};
} // namespace

TEST_F (HostileInput, ChangesAndCommandsByDatagramChangeNothing)
{
    plugAndWait ({"plug flagship e 114 1100000"});
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (1));
    ASSERT_NE (serviceNode (*client), nullptr);
    const auto datagramPort = serviceNode (*client)->getDiscoveryPort();

    const auto muted = (int) muteIn (client->getServiceTree())[IDs::value];
    const auto toggle = toggleMute (*client);
    command ("journal-clear 1100000");

    Changes changes;
    changes.data = toggle;
    changes.peerAddress = "127.0.0.1";
    client->getController().sendMessage (changes, NetworkController::DatagramToAddress, datagramPort);

    shared::messages::CommandMessage<106> quit;
    quit.commandId = 11;
    quit.deviceKey = -1;
    quit.value = juce::Array<juce::var>{1};
    quit.peerAddress = "127.0.0.1";
    client->getController().sendMessage (quit, NetworkController::DatagramToAddress, datagramPort);

    const auto log = sandbox.getLog();
    ASSERT_TRUE (log.waitForLineContaining ("Dropped datagram message of type 105"));
    ASSERT_TRUE (log.waitForLineContaining ("Dropped datagram message of type 106"));

    // Had either gone on from the gate, it would be handled before the marker that comes now,
    // and its effect would be in the mirror when the marker is.
    ASSERT_TRUE (client->passMarkerThroughService());

    EXPECT_TRUE (isRunning()) << "a datagram 11 \"Quit\" ended the service";
    EXPECT_EQ (journalCount ("1100000", "get=0"), 0) << "a datagram change reached the device";
    EXPECT_EQ ((int) muteIn (client->getServiceTree())[IDs::value], muted);

    // The same records over the client's link do change the device: the datagram was refused for
    // how it came, not for what it held.
    sendOverLink (*client, toggle);
    EXPECT_TRUE (pumpUntil ([&] { return journalCount ("1100000", "get=0") > 0; }, generousWaitMs));
    EXPECT_TRUE (
        pumpUntil ([&] { return (int) muteIn (client->getServiceTree())[IDs::value] == 1 - muted; }, generousWaitMs));
}

// A peer names the param of each edit. An edit named rightly, or not named (an older client), is
// served; one named as another param is refused; one whose name is 64 KB long is malformed. Each
// reason takes one short line of the log, however often it comes.
TEST_F (HostileInput, EditsAreServedOrRefusedByTheParamTheyNameInOneShortLineAReason)
{
    plugAndWait ({"plug flagship e 114 1100000"});
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (1));

    const auto node = client->getServiceTree();
    const auto identityOf = [&node] (const juce::ValueTree& param)
    { return NodeIdentity::of (param, node, NodeIdentity::Naming::everyName).toString(); };
    const auto mute = [&client] { return (int) muteIn (client->getServiceTree())[IDs::value]; };
    const auto right = identityOf (muteIn (node));
    const auto dim = ServiceClient::findParam (
        node.getChildWithName (IDs::Devices).getChildWithProperty (IDs::uid, flagshipUid), "Dim");
    ASSERT_TRUE (dim.isValid());
    const auto wrong = identityOf (dim);
    const auto muted = mute();
    const auto log = sandbox.getLog();

    sendOverLink (*client, toggleMuteNamed (*client, right));
    ASSERT_TRUE (pumpUntil ([&] { return mute() == 1 - muted; }, generousWaitMs));

    for (int i = 0; i < 2; ++i)
    {
        sendOverLink (*client, toggleMuteNamed (*client, wrong));
        sendOverLink (*client, toggleMuteNamed (*client, juce::String::repeatedString ("x", 64 * 1024)));
    }

    ASSERT_TRUE (log.waitForLineContaining ("Refused an edit of "));
    ASSERT_TRUE (log.waitForLineContaining ("Malformed tree change records from "));
    ASSERT_TRUE (client->passMarkerThroughService());
    EXPECT_EQ (mute(), 1 - muted) << "a refused or malformed edit was applied";

    sendOverLink (*client, toggleMuteNamed (*client, {}));
    ASSERT_TRUE (pumpUntil ([&] { return mute() == muted; }, generousWaitMs));
    sendOverLink (*client, toggleMuteNamed (*client, right));
    ASSERT_TRUE (pumpUntil ([&] { return mute() == 1 - muted; }, generousWaitMs));

    EXPECT_EQ (log.linesContaining ("Refused an edit of ").size(), 1);
    EXPECT_EQ (log.linesContaining ("Malformed tree change records from ").size(), 1);

    for (const auto& line : log.newestLines())
        EXPECT_LT (line.length(), 400) << line.substring (0, 400);
}

TEST_F (HostileInput, AClientsStructuralRecordsAreSkippedAndItsValueEditsApplied)
{
    plugAndWait ({"plug flagship e 114 1100000"});
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (1));
    const auto devicesBefore = client->getDevices().createCopy();
    const auto muted = (int) muteIn (client->getServiceTree())[IDs::value];

    // A device of the client's own, a meter group removed, value models reordered and the device
    // renamed, then "Mute" toggled. None of the first four shifts the path of "Mute".
    const auto blob =
        toggleMute (*client,
                    [] (juce::ValueTree& node)
                    {
                        auto devices = node.getChildWithName (IDs::Devices);
                        devices.appendChild (juce::ValueTree (IDs::Device, {{IDs::name, "Intruder"}}), nullptr);
                        auto device = devices.getChildWithProperty (IDs::uid, flagshipUid);
                        device.getChildWithName (IDs::Meters).removeChild (0, nullptr);
                        device.getChildWithName (IDs::VMs).moveChild (0, 1, nullptr);
                        device.setProperty (IDs::name, "Renamed", nullptr);
                    });
    const auto records = ChangeRecord::readAll (blob.getData(), blob.getSize());
    ASSERT_EQ (records.size(), 5u);
    sendOverLink (*client, blob);

    // The edit after the skipped records comes back to its sender.
    ASSERT_TRUE (
        pumpUntil ([&] { return (int) muteIn (client->getServiceTree())[IDs::value] == 1 - muted; }, generousWaitMs));

    auto expected = devicesBefore.createCopy();
    ServiceClient::findParam (expected.getChildWithProperty (IDs::uid, flagshipUid).getChildWithName (IDs::State),
                              "Mute")
        .setProperty (IDs::value, 1 - muted, nullptr);

    EXPECT_TRUE (devicesForANewClient().isEquivalentTo (expected));
    EXPECT_EQ (publishedCount(), 1);
}

TEST_F (HostileInput, BrokenOversizedAndTrickledFramesLeaveTheServiceRunningAndItsTreeAsItWas)
{
    plugAndWait ({"plug flagship e 114 1100000"});
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (1));
    const auto devicesBefore = client->getDevices().createCopy();
    const auto port = listenerPort (*client);
    ASSERT_GT (port, 0);

    // A frame whose block header holds this length (and no block).
    const auto headerOnly = [] (std::uint32_t length)
    {
        juce::MemoryOutputStream bytes;
        bytes.writeInt ((int) corvane::network::PeerFrame::magic);
        bytes.writeInt ((int) length);
        return bytes.getMemoryBlock();
    };

    // A good frame around a change message cut in half: the message cannot be decoded.
    const auto undecodable = [&]
    {
        Changes changes;
        changes.data = toggleMute (*client);
        auto payload =
            NetworkController::serialise ([&] (corvane::network::NetworkStream& stream) { changes.serialise (stream); },
                                          NetworkController::initialSerialisationSize);
        payload.size /= 2;
        return corvane::network::PeerFrame::encode (payload);
    }();

    const auto announce = RawPeer::announceFrame (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffLL,
                                                  corvane::network::NodeType::ControlClient, "Trickling peer");
    const juce::String garbage ("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool announceFirst;
        bool trickle;
        bool closes; ///< the service must close the link
    };

    const Case cases[] = {
        {"not a frame at all", juce::MemoryBlock (garbage.toRawUTF8(), garbage.getNumBytesAsUTF8()), false, false,
         true},
        {"a block longer than the cap", headerOnly (64 * 1024 * 1024), true, false, true},
        {"a negative block length", headerOnly (0x80000000u), true, false, false},
        {"a message that does not decode", undecodable, true, false, false},
        {"an announce one byte at a time", announce, false, true, false},
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        RawPeer peer (port);
        ASSERT_TRUE (peer.isConnected());

        if (each.announceFirst)
        {
            ASSERT_TRUE (peer.announce (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffLL,
                                        corvane::network::NodeType::ControlClient));
        }

        const auto* bytes = static_cast<const char*> (each.bytes.getData());

        if (each.trickle)
        {
            for (size_t i = 0; i < each.bytes.getSize(); ++i)
            {
                ASSERT_TRUE (peer.send (bytes + i, 1));
                ASSERT_TRUE (pumpUntil ([&] { return peer.isAllReadByPeer(); }, generousWaitMs)) << i;
            }
        }
        else
        {
            ASSERT_TRUE (peer.send (bytes, each.bytes.getSize()));
        }

        if (each.closes)
        {
            EXPECT_TRUE (pumpUntil ([&] { return peer.isClosedByPeer(); }, generousWaitMs));
        }
        else
        {
            // A marker behind the bytes on the same link: once the client has its answer, the
            // service has handled them.
            const auto marker = juce::String ("hostile peer ") + each.what;
            const auto frame = HostMarkerSender::frame (marker);
            ASSERT_TRUE (peer.send (frame.getData(), frame.getSize()));
            EXPECT_TRUE (pumpUntil (
                [&] { return client->getServiceTree()[HostMarker::property] == juce::var (marker); }, generousWaitMs));
        }

        ASSERT_TRUE (isRunning());
    }

    EXPECT_TRUE (client->isConnected());
    EXPECT_TRUE (devicesForANewClient().isEquivalentTo (devicesBefore));
}

TEST_F (HostileInput, AClientThatStopsReadingIsClosedWhileTheOthersKeepReceiving)
{
    plugAndWait ({"plug flagship e 114 1100000", "plug compact 13 100 205"});
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (2));
    const auto compactKey = deviceKey (*client, compactUid);
    ASSERT_TRUE (waitForMeterFrames (*client, compactKey, 5));
    const auto port = listenerPort (*client);
    ASSERT_GT (port, 0);
    command ("stall-watch start");

    // A peer with a tiny receive buffer announces itself and never reads: the whole tree alone
    // fills what the kernel holds for it, and the edits below keep adding to its queue.
    const auto stalledSince = juce::Time::getMillisecondCounterHiRes();
    const auto firstFrame = client->getReceived().size();
    RawPeer stalled (port, true);
    ASSERT_TRUE (stalled.announce (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffLL,
                                   corvane::network::NodeType::ControlClient));

    // The service notes the link it gives up; only then does the peer read, to its end.
    const auto log = sandbox.getLog();
    const auto hasClosedIt = [&] { return !log.linesContaining ("the peer does not take what is sent").isEmpty(); };
    auto mute = muteIn (client->getServiceTree());

    // Each edit is its own batch: the next goes once the service has sent on the last one.
    while (!hasClosedIt() && juce::Time::getMillisecondCounterHiRes() - stalledSince < generousWaitMs * 2)
    {
        mute.setProperty (IDs::value, 1 - (int) mute[IDs::value], nullptr);
        ASSERT_TRUE (client->passMarkerThroughService());
    }

    ASSERT_TRUE (hasClosedIt()) << "the service kept a client that reads nothing";
    const auto closedAfterMs = juce::Time::getMillisecondCounterHiRes() - stalledSince;
    EXPECT_TRUE (pumpUntil ([&] { return stalled.isClosedByPeer(); }, generousWaitMs));

    // The others were served throughout.
    EXPECT_TRUE (client->isConnected());
    EXPECT_TRUE (waitForMeterFrames (*client, compactKey, 5));

    juce::int64 previous = 0, longestGapUs = 0;
    int changeMessages = 0;

    for (size_t i = firstFrame; i < client->getReceived().size(); ++i)
    {
        const auto& message = client->getReceived()[i];
        changeMessages += message.type == 105 ? 1 : 0;

        if (message.type != 107 || message.deviceKey != compactKey)
            continue;

        if (previous != 0)
            longestGapUs = juce::jmax (longestGapUs, message.stampUs - previous);

        previous = message.stampUs;
    }

    EXPECT_GT (changeMessages, 0) << "the other client's edits did not come back meanwhile";

    const auto stall = host->send ("stall-watch").json();
    std::cout << "Stalled client closed after " << juce::roundToInt (closedAfterMs)
              << " ms; longest gap between the other client's compact meter frames meanwhile "
              << (double) longestGapUs / 1000.0 << " ms; longest message-thread gap in the service "
              << (double) stall["longestGapMs"] << " ms (timer period " << (int) stall["periodMs"] << " ms)"
              << std::endl;
}
} // namespace corvane::test
