/*
 * Runs a server and a client controller over loopback and checks what the client sees of a test
 * publisher that exposes one device with a range-limited volume parameter. SetUp builds the device
 * tree, registers a command handler and creates the device and meter clients. It then starts the
 * pair and waits until the client's mirror holds the volume parameter, so each test begins on a
 * synced mirror. Tests drive changes on one side and pump the message loop until the other side
 * shows the result. They cover edits and commands, meters, rejected input, SoundId relays, a lost
 * link and a client that stops reading.
 */
#include "testing/network/ControllerPair.h"
#include "testing/network/RawPeer.h"
#include "testing/publisher/TestDevicePublisher.h"

#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "devices/NetworkDeviceClient.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "messages/ValueTreeMessage.h"
#include "meters/MeterClient.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "parameters/ParameterModel.h"
#include "sync/Synchroniser.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "transport/JuceInterprocessConnection.h"
#include "values/RangeValueModelFactory.h"

#include <gtest/gtest.h>

using namespace shared;
using corvane::network::NetworkController;
using corvane::test::pumpUntil;

namespace
{
// Used as the device's key property and as the key that commands and meters address; tests use
// deviceKey + 1 as a key that no device has.
constexpr int deviceKey = 40;

/** Counts the changes of one property anywhere in a tree. */
struct ChangeCounter : juce::ValueTree::Listener
{
    // Registers itself on the tree for its whole lifetime, so it counts only changes made while it
    // exists; JUCE tree listeners also hear property changes in descendants.
    ChangeCounter (juce::ValueTree t, juce::Identifier p)
        : tree (std::move (t))
        , property (std::move (p))
    {
        tree.addListener (this);
    }
    ~ChangeCounter() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override
    {
        if (changed == property)
            ++count;
    }

    juce::ValueTree tree;
    juce::Identifier property;
    int count = 0;
};

struct GroupListener : MeterClient::Listener
{
    // Inside this struct the names assigned here are the listener's own fields, which hide the
    // file-level deviceKey; together they choose which node, device and meter group this listener
    // receives.
    GroupListener (juce::int64 node, int device, int group)
    {
        nodeUid = node;
        deviceKey = device;
        groupIndex = group;
    }

    // Appends one entry per delivery, so a frames size above 1 means the group was delivered more
    // than once.
    void meterGroupData (const juce::Array<juce::var>& values) override { frames.add (values); }

    juce::Array<juce::Array<juce::var>> frames;
};

// Records one string per callback in arrival order, so a test can compare both which relays
// arrived and their order.
struct RecordingSoundIdHandler : SoundIdUiMessageHandler
{
    void measurementModeRequestReceived (corvane::network::INode*) override { calls.add ("measure"); }
    void importProfileRequestReceived (corvane::network::INode*, const juce::String& name) override
    {
        calls.add ("import " + name);
    }
    void importProfileStatusReceived (corvane::network::INode* n, const juce::String& text) override
    {
        // Includes the sending node's id so the test can check that the status is attributed to
        // the server.
        calls.add ("status " + text + " from " + juce::String (n->getNodeId()));
    }
    void connectedDevicesRequestReceived (corvane::network::INode*) override { calls.add ("devices"); }
    void exportAbortedStatusReceived (corvane::network::INode*, const juce::String& text) override
    {
        calls.add ("aborted " + text);
    }

    juce::StringArray calls;
};

class PeerMirrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory.addStrategy (std::make_shared<RangeValueModelFactory>());

        // The range entry limits volume to -127..6 with steps of 0.1, so a client value of 40
        // comes back as 6 and 3.14159 comes back as 3.1.
        juce::ValueTree entry (IDs::key);
        entry.setProperty (IDs::min, -127, nullptr).setProperty (IDs::max, 6, nullptr);
        entry.setProperty (IDs::defaultValue, 0, nullptr).setProperty (IDs::interval, 0.1, nullptr);
        juce::ValueTree vm (IDs::vm);
        vm.setProperty (IDs::type, IDs::range, nullptr).setProperty (IDs::valType, "f", nullptr);
        vm.appendChild (entry, nullptr);

        // The publisher serves the tree from the server side of the pair; the device must be fully
        // built before it is appended at the end of this method.
        publisher = std::make_unique<corvane::test::TestDevicePublisher> (pair.getServer());
        device.tree.setProperty (IDs::pid, 14, nullptr).setProperty (IDs::key, deviceKey, nullptr);
        // The value model built from the description applies the clamping and stepping; the
        // descriptions are added to the device tree beside its State child.
        auto volumeModel = service->createValueModel (vm);
        device.tree.appendChild (service->getDescriptions(), nullptr);
        juce::ValueTree state (IDs::State);
        device.tree.appendChild (state, nullptr);
        volume = std::make_unique<ParameterModel<float>> (state, volumeModel, IDs::volume);
        // Records every value the device itself applied, so tests can tell what reached the device
        // apart from what the mirror shows.
        volume->onChange = [this] (float v) { hardware.add (v); };
        publisher->getDevices().appendChild (device.tree, nullptr);

        // Command 4 on this device records the command's value; tests check that only matching key
        // and id pairs reach it.
        commands = std::make_unique<CommandManager> (pair.getServer().getMessageHandlers());
        commands->registerHandler (device, 4, "Save Profile",
                                   [this] (messages::CommandMessage<106>& c) { ran.add (c.value.toString()); });

        client = std::make_unique<NetworkDeviceClient> (pair.getClient(), nullptr, nullptr);
        meters = std::make_unique<MeterClient> (pair.getClient());

        // The ASSERTs in SetUp stop the test if the link never comes up or the mirror never
        // receives the volume parameter.
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());
        ASSERT_TRUE (pumpUntil ([this] { return mirrorVolume().isValid(); }));
    }

    void TearDown() override
    {
        // Reset in the reverse order of creation so that clients and handlers go away before the
        // objects they were built on.
        meters.reset();
        client.reset();
        commands.reset();
        volume.reset();
        publisher.reset();
    }

    // Looks the parameter up afresh in the client's connected-nodes tree; the result is invalid
    // until the mirror holds it.
    juce::ValueTree mirrorVolume()
    {
        auto nodes = client->getConnectedNodes();
        return ValueTreeHelpers::getParameter (nodes, IDs::volume, true);
    }

    // The server's connection id as seen by the client, used to address ToConnection messages to
    // the server.
    int serverConnection() { return pair.serverNodeOnClient()->getConnectionId(); }

    // Sends raw change records in a type 105 message, the same kind the client uses for edit
    // batches, so the server handles them as client edits.
    void sendChanges (const juce::MemoryBlock& records)
    {
        messages::ValueTreeMessage<105> message;
        message.data = records;
        pair.getClient().sendMessage (message, NetworkController::ToConnection, serverConnection());
    }

    // Builds one propertyChanged record for the volume parameter's value, with the header written
    // against the publisher's tree so that the server can locate the parameter.
    juce::MemoryBlock volumeRecord (const juce::var& value)
    {
        juce::MemoryOutputStream out;
        Synchroniser::writeHeader (publisher->getTree(), out, Synchroniser::propertyChanged, volume->parameter);
        out.writeString ("value");
        value.writeToStream (out);
        return out.getMemoryBlock();
    }

    // Declared first so it is destroyed last; factory must precede service because member
    // initialisers run in declaration order.
    corvane::test::ControllerPair pair;
    ValueModelFactory factory;
    std::shared_ptr<ValueModelService> service = ValueModelService::make (factory);
    Device device{"VEXA", "1"};
    std::unique_ptr<corvane::test::TestDevicePublisher> publisher;
    std::unique_ptr<ParameterModel<float>> volume;
    std::unique_ptr<CommandManager> commands;
    std::unique_ptr<NetworkDeviceClient> client;
    std::unique_ptr<MeterClient> meters;
    juce::Array<float> hardware;
    juce::StringArray ran;
};

TEST_F (PeerMirrorTest, MirrorFollowsTheTreeAndEditsFlowBothWays)
{
    // The first connected node is the server, identified by its uid; its record is ready and it
    // lists one device.
    auto mirrorNode = client->getConnectedNodes().getChild (0);
    EXPECT_EQ ((juce::int64) mirrorNode[IDs::uid], pair.getServerId());
    EXPECT_TRUE (client->getRecord (pair.getServerId())->isReady());
    EXPECT_EQ (ValueTreeHelpers::getChildOfType (mirrorNode, IDs::Devices).getNumChildren(), 1);

    // A client edit reaches the device constrained, and every client sees what the device got.
    auto param = mirrorVolume();
    // 40 is above the maximum of 6: the device applies 6, and the mirror is overwritten with that
    // value.
    param.setProperty (IDs::value, 40.0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return (double) param[IDs::value] == 6.0; }));
    EXPECT_EQ (hardware.getLast(), 6.0f);

    // 3.14159 snaps to the 0.1 step, giving 3.1 both on the device and in the mirror.
    param.setProperty (IDs::value, 3.14159, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs ((double) param[IDs::value] - 3.1) < 1.0e-5; }));
    EXPECT_NEAR (volume->currentValue, 3.1f, 1.0e-5f);

    // A device-side change reaches the mirror.
    volume->setValue (-10.0f, ParameterModelBase::silent);
    ASSERT_TRUE (pumpUntil ([&] { return (double) param[IDs::value] == -10.0; }));

    // A burst of edits travels as coalesced batches: far fewer changes arrive than were made.
    ChangeCounter serviceChanges (publisher->getTree(), IDs::value);

    // All 20 edits, -1 to -20, are made without pumping, so they are pending together before
    // anything is sent.
    for (int i = 1; i <= 20; ++i)
        param.setProperty (IDs::value, -(double) i, nullptr);

    ASSERT_TRUE (pumpUntil ([&] { return volume->currentValue == -20.0f; }));
    // At most two applied changes for 20 edits shows that a batch carries only the latest value of
    // each property.
    EXPECT_LE (serviceChanges.count, 2);
}

TEST_F (PeerMirrorTest, CommandsReachTheirHandlerByDeviceKeyAndId)
{
    auto send = [this] (int key, int id, juce::var value)
    {
        messages::CommandMessage<106> message;
        message.deviceKey = key;
        message.commandId = id;
        message.value = value;
        pair.getClient().sendMessage (message, NetworkController::ToConnection, serverConnection());
    };

    // Wrong key and unknown id are sent first on the same link, so by the time "save" runs they
    // have been handled and ignored.
    send (deviceKey + 1, 4, "wrong device");
    send (deviceKey, 99, "unknown command");
    send (deviceKey, 4, "save");
    ASSERT_TRUE (pumpUntil ([&] { return !ran.isEmpty(); }));
    EXPECT_EQ (ran, juce::StringArray ({"save"}));
}

TEST_F (PeerMirrorTest, EditsHandedOverAtOnceArriveAheadOfTheNextCommand)
{
    // The service notes the device's volume when the command arrives: an edit made and handed
    // over just before the command must already be there, also when the 50 ms timer fires
    // while the edit is handed over.
    juce::Array<float> volumeAtCommand;
    // Command 5 records the device's volume at the moment the command is handled.
    commands->registerHandler (device, 5, "Save To A New Profile",
                               [this, &volumeAtCommand] (messages::CommandMessage<106>&)
                               { volumeAtCommand.add (volume->currentValue); });

    messages::CommandMessage<106> command;
    command.deviceKey = deviceKey;
    command.commandId = 5;
    auto param = mirrorVolume();
    juce::Array<float> edits;

    // The delays run up to, across and past the 50 ms timer named above, so the flush sometimes
    // coincides with the timer firing.
    for (const auto delayMs : {0, 20, 45, 49, 50, 51, 55})
    {
        SCOPED_TRACE (delayMs);
        // Each round uses a distinct value (-1, -2, ...), so volumeAtCommand equals edits only if
        // every edit arrived before its command.
        const auto value = -(float) (edits.size() + 1);
        edits.add (value);
        param.setProperty (IDs::value, value, nullptr);
        juce::Thread::sleep (delayMs);

        // Flushes the pending edit at once instead of waiting for the timer; it returns true for a
        // known node.
        EXPECT_TRUE (client->sendPendingChanges (pair.getServerId()));
        pair.getClient().sendMessage (command, NetworkController::ToConnection, serverConnection());
        ASSERT_TRUE (pumpUntil ([&] { return volumeAtCommand.size() == edits.size(); }));
    }

    EXPECT_EQ (volumeAtCommand, edits);

    // Nothing pending, or an unknown node: nothing goes out and nothing breaks.
    EXPECT_TRUE (client->sendPendingChanges (pair.getServerId()));
    // An unknown node id yields false.
    EXPECT_FALSE (client->sendPendingChanges (pair.getServerId() + 1));
}

TEST_F (PeerMirrorTest, MetersReachListenersByNodeDeviceAndGroup)
{
    // Group 1 of the frame sent below is {3, 4}; group 5 does not exist; afterMissing shows that a
    // missing group does not stop delivery to listeners added after it.
    GroupListener wanted (pair.getServerId(), deviceKey, 1);
    GroupListener missingGroup (pair.getServerId(), deviceKey, 5);
    GroupListener afterMissing (pair.getServerId(), deviceKey, 0);
    GroupListener otherDevice (pair.getServerId(), deviceKey + 1, 0);
    GroupListener otherNode (pair.getServerId() + 1, deviceKey, 0);

    // wanted is added twice; expecting a single frame below shows that a repeated add does not
    // double delivery.
    for (auto* l : {&wanted, &missingGroup, &afterMissing, &otherDevice, &otherNode, &wanted})
        meters->addListener (l);

    publisher->sendMeters (deviceKey, {juce::Array<juce::var>{1, 2}, juce::Array<juce::var>{3, 4}, 7});
    ASSERT_TRUE (pumpUntil ([&] { return !wanted.frames.isEmpty() && !afterMissing.frames.isEmpty(); }));
    // Gives late or duplicate deliveries time to arrive before the counts are checked.
    corvane::test::pumpFor (100);

    EXPECT_EQ (wanted.frames.size(), 1);
    EXPECT_EQ ((int) wanted.frames[0][1], 4);
    EXPECT_EQ ((int) afterMissing.frames[0][0], 1);
    EXPECT_TRUE (missingGroup.frames.isEmpty());
    EXPECT_TRUE (otherDevice.frames.isEmpty());
    EXPECT_TRUE (otherNode.frames.isEmpty());

    // A group element that is not a list is skipped.
    GroupListener notAList (pair.getServerId(), deviceKey, 2);
    meters->addListener (&notAList);
    publisher->sendMeters (deviceKey, {juce::Array<juce::var>{5}, juce::Array<juce::var>{6}, 7});
    // wanted's second frame comes from the same send, so notAList would have been served by then.
    ASSERT_TRUE (pumpUntil ([&] { return wanted.frames.size() == 2; }));
    EXPECT_TRUE (notAList.frames.isEmpty());

    // The listeners are locals, so they are removed before they go out of scope.
    for (auto* l : {&wanted, &missingGroup, &afterMissing, &otherDevice, &otherNode, &notAList})
        meters->removeListener (l);
}

TEST_F (PeerMirrorTest, ClientsCannotRestructureAndBadInputChangesNothing)
{
    // A deep copy, so later changes to the live tree cannot affect the comparison.
    const auto before = publisher->getTree().createCopy();

    // Adds an intruder Device under Devices at index 0 and then removes index 0; neither may
    // change the tree.
    juce::MemoryOutputStream structural;
    Synchroniser::writeHeader (publisher->getTree(), structural, Synchroniser::childAdded, publisher->getDevices());
    structural.writeCompressedInt (0);
    juce::ValueTree (IDs::Device).setProperty (IDs::name, "intruder", nullptr).writeToStream (structural);
    Synchroniser::writeHeader (publisher->getTree(), structural, Synchroniser::childRemoved, publisher->getDevices());
    structural.writeCompressedInt (0);

    // Writes a propertyChanged record by hand instead of through writeHeader, so its addressing
    // does not come from the tree.
    juce::MemoryOutputStream outOfRange;
    outOfRange.writeByte (Synchroniser::propertyChanged);
    outOfRange.writeCompressedInt (2);
    outOfRange.writeCompressedInt (0);
    outOfRange.writeCompressedInt (9);
    outOfRange.writeString ("value");
    juce::var (1).writeToStream (outOfRange);

    sendChanges (structural.getMemoryBlock());
    sendChanges (outOfRange.getMemoryBlock());
    // Four bytes that do not form a usable record.
    sendChanges (juce::MemoryBlock ("\x01\x05\xff\xff", 4));
    sendChanges (volumeRecord (-1.0)); // arrives last: the others have been handled by then

    // The only change allowed is the volume record's value.
    ASSERT_TRUE (pumpUntil ([&] { return volume->currentValue == -1.0f; }));
    auto expected = before.createCopy();
    ValueTreeHelpers::getParameter (expected, IDs::volume, true).setProperty (IDs::value, -1.0, nullptr);
    EXPECT_TRUE (publisher->getTree().isEquivalentTo (expected));
}

TEST_F (PeerMirrorTest, SoundIdRelaysReachTheInstalledReceiverOnly)
{
    auto sendStatus = [this] (const juce::String& text)
    {
        messages::SoundIdImportStatusMessage status;
        status.text = text;
        pair.getServer().sendMessage (status, NetworkController::ToAllConnections, -1);
    };

    RecordingSoundIdHandler receiver;
    // Sent before any receiver is installed, so it must be dropped and must not reach the receiver
    // installed later.
    sendStatus ("nobody listens");

    // A tree change sent after it over the same link marks when the first status was handled.
    publisher->getTree().setProperty (IDs::version, "marker", nullptr);
    auto mirror = client->getRecord (pair.getServerId())->getMirror();
    ASSERT_TRUE (pumpUntil ([&] { return mirror[IDs::version].toString() == "marker"; }));

    // From here on the five relays must each reach the receiver once.
    client->setSoundIdUiMessageHandler (&receiver);
    sendStatus ("bad file");
    messages::SoundIdConnectedDevicesMessage devices;
    pair.getServer().sendMessage (devices, NetworkController::ToAllConnections, -1);
    messages::SoundIdMeasureMessage measure;
    pair.getServer().sendMessage (measure, NetworkController::ToAllConnections, -1);
    messages::SoundIdImportProfileMessage import;
    import.profileName = "ROOM";
    pair.getServer().sendMessage (import, NetworkController::ToAllConnections, -1);
    messages::SoundIdExportAbortedMessage aborted;
    aborted.text = "cancelled";
    pair.getServer().sendMessage (aborted, NetworkController::ToAllConnections, -1);

    ASSERT_TRUE (pumpUntil ([&] { return receiver.calls.size() == 5; }));
    EXPECT_EQ (receiver.calls[0], "status bad file from " + juce::String (pair.getServerId()));
    // Drops the first entry (the status line) and checks the remaining four relays in the order
    // they were sent.
    EXPECT_EQ (receiver.calls.joinIntoString (",").fromFirstOccurrenceOf (",", false, false),
               "devices,measure,import ROOM,aborted cancelled");
    // Uninstalled before the local receiver is destroyed.
    client->setSoundIdUiMessageHandler (nullptr);
}

TEST_F (PeerMirrorTest, LostLinkEmptiesTheMirrorAndStopsSending)
{
    // Taken before the stop, so it shows what happens to the same mirror tree afterwards.
    auto mirror = client->getRecord (pair.getServerId())->getMirror();

    pair.getServer().stop();
    ASSERT_TRUE (pumpUntil ([&] { return client->getConnectedNodes().getNumChildren() == 0; }));
    ASSERT_TRUE (pumpUntil ([&] { return mirror.getNumChildren() == 0; }));

    // The record goes with the node once its goodbye is handled; until then it is not ready.
    const auto* record = client->getRecord (pair.getServerId());
    // Either outcome is accepted, depending on whether the node's goodbye has been handled yet.
    EXPECT_TRUE (record == nullptr || !record->isReady());
    EXPECT_EQ ((juce::int64) mirror[IDs::uid], pair.getServerId()); // root properties stay
}

// One client that stops reading holds up neither the other clients nor the message thread: its
// frames wait in its own link's queue until the stall limit closes that link.
TEST_F (PeerMirrorTest, AClientThatStopsReadingHoldsUpNobody)
{
    using corvane::network::NodeType;
    auto& server = pair.getServer();
    // A node id for the raw peer that differs from the pair's nodes and the newcomer.
    constexpr juce::int64 stalledId = 0x5151;
    corvane::test::RawPeer stalled (server.getTcpPort(), true);
    ASSERT_TRUE (stalled.announce (stalledId, NodeType::ControlClient));
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            auto* node = server.getNodeManager().getNode (stalledId);
            return node != nullptr && node->isConnected();
        }));

    const auto stalledLink = server.getNodeManager().getNode (stalledId)->getConnectionId();
    // The concrete connection type is needed for getQueuedBytes.
    auto* link = dynamic_cast<corvane::network::JuceInterprocessConnection*> (server.getConnection (stalledLink));
    ASSERT_NE (link, nullptr);
    // Created before the stall so that it captures the close message logged later.
    const corvane::test::LogCapture log;

    // Fill the peer's socket buffers, then its queue: frames stay queued once the socket is full.
    messages::ValueTreeMessage<105> bulk;
    bulk.data = juce::MemoryBlock (900000, true);

    // Sends 900000-byte blocks 20 ms apart, at most 40 times, until at least 1,800,000 bytes wait
    // in the link's queue.
    for (int i = 0; i < 40 && link->getQueuedBytes() < 2 * bulk.data.getSize(); ++i)
    {
        server.sendMessage (bulk, NetworkController::ToConnection, stalledLink);
        juce::Thread::sleep (20);
    }

    ASSERT_GE (link->getQueuedBytes(), 2 * bulk.data.getSize());

    // A reading client still gets tree changes (105) and meters (107).
    auto mirror = client->getRecord (pair.getServerId())->getMirror();
    // Tree changes still reach the reading client while the other link is stalled.
    publisher->getTree().setProperty (IDs::version, "during the stall", nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return mirror[IDs::version].toString() == "during the stall"; }));

    GroupListener levels (pair.getServerId(), deviceKey, 0);
    meters->addListener (&levels);
    publisher->sendMeters (deviceKey, {juce::Array<juce::var>{-6}});
    EXPECT_TRUE (pumpUntil ([&] { return !levels.frames.isEmpty(); }));
    meters->removeListener (&levels);

    // A client that connects now gets the announce (100) and the whole tree (104).
    corvane::network::NetworkConfiguration configuration ("_servus._test");
    configuration.applyLoopbackSettings();
    // A fixed local id that differs from the server and the stalled peer.
    configuration.localNodeIdProvider = [] { return (juce::int64) 0x6262; };
    NetworkController newcomer (configuration,
                                corvane::network::NodeState{0, NodeType::ControlClient, "new", false, 0});
    bool gotWholeTree = false;
    // Set when the newcomer receives the whole-tree message, type 104.
    newcomer.getMessageHandlers().registerMessageHandler<messages::ValueTreeMessage<104>> (
        [&] (const messages::ValueTreeMessage<104>&) { gotWholeTree = true; });
    newcomer.start ({});
    ASSERT_NE (newcomer.connect ({"127.0.0.1", server.getTcpPort()}), nullptr);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            auto* node = newcomer.getNodeManager().getNode (pair.getServerId());
            return gotWholeTree && node != nullptr && node->isConnected();
        }));

    // A callback posted to the message thread runs, and all of this happened while the stalled
    // client was still connected.
    bool posted = false;
    // Runs only if the message thread is not blocked by the stalled link.
    juce::MessageManager::callAsync ([&posted] { posted = true; });
    EXPECT_TRUE (pumpUntil ([&] { return posted; }));
    // The stalled link is still open, so everything above happened during the stall.
    EXPECT_NE (server.getConnection (stalledLink), nullptr);
    EXPECT_FALSE (log.contains ("the peer does not take what is sent"));

    // The stall limit ends the stalled link.
    EXPECT_TRUE (pumpUntil ([&] { return server.getConnection (stalledLink) == nullptr; }));
    // The close is logged with the link's connection id and peer address.
    EXPECT_TRUE (log.contains ("Closing connection " + juce::String (stalledLink) +
                               " to 127.0.0.1: the peer does not take what is sent"));
    // The raw peer sees the server close its end.
    EXPECT_TRUE (pumpUntil ([&] { return stalled.isClosedByPeer(); }));
    newcomer.stop();
}
} // namespace
