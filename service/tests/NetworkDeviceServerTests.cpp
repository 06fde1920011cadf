#include "Network/NetworkDeviceServer.h"

#include "Device/USB/Vex/VexRendererModel.h"
#include "ThreadedTestRenderer.h"

#include "devices/NetworkDeviceClient.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"
#include "model/NodeIdentity.h"
#include "model/ValueTreeHelpers.h"
#include "state/ConnectionRequestsManager.h"
#include "sync/Synchroniser.h"
#include "sync/ThrottledValueTreeSynchroniser.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/network/ControllerPair.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>

using corvane::network::NetworkController;
using corvane::test::pumpPosted;
using corvane::test::pumpUntil;

namespace
{
/** A device manager whose devices the test adds and removes. */
struct ListedDevices : shared::DeviceManager
{
    using shared::DeviceManager::DeviceManager;
    using shared::DeviceManager::removeDevice;
};

/** A device with `count` parameters under `State`, each with a name `padding` long. */
std::unique_ptr<shared::Device> makeDevice (int count = 2, int padding = 8)
{
    auto device = std::make_unique<shared::Device> ("VEXA", "3");
    juce::ValueTree state (shared::IDs::State);

    for (int i = 0; i < count; ++i)
        state.appendChild (juce::ValueTree ("param")
                               .setProperty (shared::IDs::name,
                                             juce::String::repeatedString ("p", padding) + juce::String (i), nullptr)
                               .setProperty (shared::IDs::value, 0, nullptr),
                           nullptr);

    device->tree.appendChild (state, nullptr);
    return device;
}

class NetworkDeviceServerTest : public ::testing::Test
{
protected:
    /** Publishes over a connected controller pair whose server sends at most `cap` bytes. */
    void start (int cap = 0, std::unique_ptr<shared::Device> before = {}, bool expectConnection = true)
    {
        corvane::test::ControllerPair::Options options;
        options.serverTcpBufferSize = cap;
        pair = std::make_unique<corvane::test::ControllerPair> (options);
        server = std::make_unique<NetworkDeviceServer> (
            pair->getServer(), cap > 0 ? (size_t) cap : NetworkDeviceServer::defaultMaxMessageBytes);
        devices = std::make_unique<ListedDevices> (pair->getServer(), nullptr);
        server->addDeviceManager (devices.get());

        if (before != nullptr)
            devices->addDevice (std::move (before));

        client = std::make_unique<shared::NetworkDeviceClient> (pair->getClient(), nullptr, nullptr);
        pair->start();

        if (expectConnection)
        {
            ASSERT_TRUE (pair->waitUntilConnected());
        }
    }

    void TearDown() override
    {
        client.reset();
        server.reset();
        devices.reset();
        pair.reset();
    }

    bool waitForMirror()
    {
        return pumpUntil ([this] { return mirror().getChildWithName (shared::IDs::Devices).isValid(); });
    }

    juce::ValueTree mirror() { return client->getConnectedNodes().getChild (0); }
    juce::ValueTree mirrorDevices() { return mirror().getChildWithName (shared::IDs::Devices); }

    void sendFromClient (const juce::MemoryBlock& records)
    {
        shared::messages::ValueTreeMessage<105> message;
        message.data = records;
        pair->getClient().sendMessage (message, NetworkController::ToConnection,
                                       pair->serverNodeOnClient()->getConnectionId());
    }

    std::unique_ptr<corvane::test::ControllerPair> pair;
    std::unique_ptr<NetworkDeviceServer> server;
    std::unique_ptr<ListedDevices> devices;
    std::unique_ptr<shared::NetworkDeviceClient> client;
};

TEST_F (NetworkDeviceServerTest, ClientsMirrorTheTreeAsDevicesComeAndGo)
{
    start();
    ASSERT_TRUE (waitForMirror());

    EXPECT_EQ ((juce::int64) mirror()[shared::IDs::uid], pair->getServerId());
    EXPECT_EQ (mirror().getNumChildren(), 1);
    EXPECT_EQ (mirrorDevices()[shared::IDs::version].toString(), "1.3.5");
    EXPECT_EQ (mirrorDevices().getNumChildren(), 0);

    auto device = makeDevice();
    auto* published = device.get();
    devices->addDevice (std::move (device));
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));
    EXPECT_TRUE (mirrorDevices().getChild (0).isEquivalentTo (published->tree));

    // A tree without a key is never published.
    shared::Device unkeyed ("VEXA", "4");
    server->deviceAdded (&unkeyed);
    EXPECT_EQ (server->getDevicesTree().getNumChildren(), 1);

    devices->removeDevice (published);
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 0; }));
}

TEST_F (NetworkDeviceServerTest, ClientsChangeOnlyParameterValues)
{
    start (0, makeDevice());
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));
    auto published = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);
    const auto root = server->getDevicesTree().getParent();

    juce::MemoryOutputStream records;

    // A child-added record (skipped), a value change (applied) and a name change (skipped).
    shared::Synchroniser::writeHeader (root, records, shared::Synchroniser::childAdded, published);
    records.writeCompressedInt (0);
    juce::ValueTree ("param").writeToStream (records);
    shared::Synchroniser::writeHeader (root, records, shared::Synchroniser::propertyChanged, published.getChild (1));
    records.writeString ("value");
    juce::var (5).writeToStream (records);
    shared::Synchroniser::writeHeader (root, records, shared::Synchroniser::propertyChanged, published.getChild (0));
    records.writeString ("name");
    juce::var ("renamed").writeToStream (records);
    sendFromClient (records.getMemoryBlock());

    ASSERT_TRUE (pumpUntil ([&] { return (int) published.getChild (1)[shared::IDs::value] == 5; }));
    EXPECT_EQ (published.getNumChildren(), 2);
    EXPECT_NE (published.getChild (0)[shared::IDs::name].toString(), "renamed");

    // The change goes back to the client that sent it, like to every other.
    auto mirrored = mirrorDevices().getChild (0).getChildWithName (shared::IDs::State);
    ASSERT_TRUE (pumpUntil ([&] { return (int) mirrored.getChild (1)[shared::IDs::value] == 5; }));
}

// A peer chooses the identity text of each edit. One far longer than any node's makes its message
// malformed; a wrong one is refused and quoted shortly; a message of many refused edits costs a
// bounded number of look-ups. Every right edit beside them is served.
TEST_F (NetworkDeviceServerTest, EditsWithIdentitiesAPeerChoseCostBoundedWorkAndLogSpace)
{
    start (0, makeDevice (2));
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));
    auto published = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);
    const auto root = server->getDevicesTree().getParent();
    const auto right =
        shared::NodeIdentity::of (published.getChild (1), root, shared::NodeIdentity::Naming::everyName).toString();

    const auto record =
        [&] (juce::MemoryOutputStream& records, int param, const juce::Identifier& name, const juce::var& value)
    {
        shared::Synchroniser::writeHeader (root, records, shared::Synchroniser::propertyChanged,
                                           published.getChild (param));
        records.writeString (name.toString());
        value.writeToStream (records);
    };

    const auto edit = [&] (juce::MemoryOutputStream& records, int param, const juce::String& identity, int value)
    {
        if (identity.isNotEmpty())
            record (records, param, shared::IDs::editTarget, identity);

        record (records, param, shared::IDs::value, value);
    };

    struct Case
    {
        const char* what;
        juce::String identity;
        int count;
        const char* logged;
    };

    const Case cases[] = {
        {"an identity of 64 KB", juce::String::repeatedString ("x", 64 * 1024), 1,
         "Malformed tree change records from"},
        {"a wrong identity of 3 KB", juce::String::repeatedString ("y", 3 * 1024), 1, "Refused an edit of yyy"},
        {"many wrong identities", "Devices#0/Device;name=VEXA#0/State#0/param;name=nowhere#0", 300,
         "Refused more than 256 edits in one message"},
    };

    int served = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const corvane::test::LogCapture log;
        juce::MemoryOutputStream records;

        for (int i = 0; i < c.count; ++i)
            edit (records, 0, c.identity, 99);

        sendFromClient (records.getMemoryBlock());

        // A right edit, and one without an identity, in a message of their own.
        juce::MemoryOutputStream rightEdits;
        edit (rightEdits, 1, right, ++served);
        edit (rightEdits, 0, {}, served);
        sendFromClient (rightEdits.getMemoryBlock());

        ASSERT_TRUE (pumpUntil ([&] { return (int) published.getChild (1)[shared::IDs::value] == served; }));
        EXPECT_EQ ((int) published.getChild (0)[shared::IDs::value], served);
        EXPECT_TRUE (log.contains (c.logged)) << log.all();

        for (const auto& line : log.lines())
            EXPECT_LT (line.length(), 400) << line.substring (0, 400);
    }
}

// A value refused where it stands costs no look-up: however many a message holds, each param
// refused is sent its current value, once, so the sender's mirror never keeps what the service did
// not take.
TEST_F (NetworkDeviceServerTest, EveryParamRefusedInOneMessageIsAnsweredOnce)
{
    constexpr int params = NetworkDeviceServer::maxLookUpsPerMessage + 44;
    start (0, makeDevice (params));
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));
    const auto published = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);
    const auto root = server->getDevicesTree().getParent();

    // What the service sends back to the client, applied to a copy of its tree, counted per param.
    auto copy = root.createCopy();
    std::map<juce::String, int> answers;
    int records = 0;
    pair->serverNodeOnClient()->getMessageMap().registerMessageHandler<shared::messages::ValueTreeMessage<105>> (
        [&] (const shared::messages::ValueTreeMessage<105>& message)
        {
            const auto count = [&] (const juce::ValueTree& target, const juce::Identifier&, const juce::var&)
            {
                ++records;
                ++answers[target[shared::IDs::name].toString()];
                return true;
            };
            shared::ThrottledValueTreeSynchroniser::applyChange (
                copy, message.data.getData(), message.data.getSize(), nullptr,
                shared::ThrottledValueTreeSynchroniser::ApplyScope::allRecords, nullptr, count);
        });

    // Every param twice, each time a text for its number.
    juce::MemoryOutputStream edits;

    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < params; ++i)
        {
            shared::Synchroniser::writeHeader (root, edits, shared::Synchroniser::propertyChanged,
                                               published.getChild (i));
            edits.writeString (shared::IDs::value.toString());
            juce::var ("text").writeToStream (edits);
        }
    }

    sendFromClient (edits.getMemoryBlock());

    ASSERT_TRUE (pumpUntil ([&] { return (int) answers.size() == params; })) << answers.size() << " answered";
    EXPECT_EQ (records, params);

    for (int i = 0; i < params; ++i)
        EXPECT_EQ ((int) published.getChild (i)[shared::IDs::value], 0);
}

TEST_F (NetworkDeviceServerTest, AFullTreeRecordFromAClientIsReadPastAndLaterRecordsApply)
{
    start (0, makeDevice());
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));
    auto published = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);
    const auto root = server->getDevicesTree().getParent();

    // [type 2][type 1]: the full-tree record as the synchroniser writes it, then a value change.
    juce::MemoryOutputStream records;
    records.writeByte ((char) shared::Synchroniser::fullSync);
    juce::ValueTree ("Node").writeToStream (records);
    shared::Synchroniser::writeHeader (root, records, shared::Synchroniser::propertyChanged, published.getChild (0));
    records.writeString ("value");
    juce::var (7).writeToStream (records);
    sendFromClient (records.getMemoryBlock());

    ASSERT_TRUE (pumpUntil ([&] { return (int) published.getChild (0)[shared::IDs::value] == 7; }));
    EXPECT_EQ (server->getDevicesTree().getNumChildren(), 1);
}

TEST_F (NetworkDeviceServerTest, ANonFiniteNumberFromAClientIsRefusedForEveryParameter)
{
    // No model holds one, and one echoed to the clients would come back from each of them.
    start (0, makeDevice());
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));
    auto published = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);
    const auto root = server->getDevicesTree().getParent();
    auto mirrored = mirrorDevices().getChild (0).getChildWithName (shared::IDs::State);
    corvane::test::LogCapture log;
    int marker = 0;

    for (const auto value :
         {std::nan (""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE (value);

        // The refused value, then a finite one for the other parameter in the same message.
        juce::MemoryOutputStream records;
        shared::Synchroniser::writeHeader (root, records, shared::Synchroniser::propertyChanged,
                                           published.getChild (0));
        records.writeString ("value");
        juce::var (value).writeToStream (records);
        shared::Synchroniser::writeHeader (root, records, shared::Synchroniser::propertyChanged,
                                           published.getChild (1));
        records.writeString ("value");
        juce::var (++marker).writeToStream (records);
        sendFromClient (records.getMemoryBlock());

        // Once the finite value is back at the client, the refused one would have come with it.
        ASSERT_TRUE (pumpUntil ([&] { return (int) mirrored.getChild (1)[shared::IDs::value] == marker; }));
        EXPECT_EQ (published.getChild (0)[shared::IDs::value], juce::var (0));
        EXPECT_EQ (mirrored.getChild (0)[shared::IDs::value], juce::var (0));
    }

    EXPECT_TRUE (log.contains ("Refused a non-finite value for pppppppp0 from ")) << log.all();
}

TEST_F (NetworkDeviceServerTest, AValueAParameterCannotHoldIsRefusedAndItsSenderGetsTheCurrentOne)
{
    // The client's edit reaches the service through its mirror. A value the parameter cannot hold
    // changes nothing in the published tree (so nothing reaches the device or the other clients),
    // and the sender's mirror is given the current value back; any other value is applied.
    struct Case
    {
        juce::var before, sent;
        const char* refusal; // empty: applied
    };

    const juce::var array{juce::Array<juce::var>{1, 2}};
    const juce::var binary{juce::MemoryBlock ("ab", 2)};
    const Case cases[] = {
        {8, "text", "a text that is not a number"},
        {8, "5", ""},
        {8, " -2.5e1 ", ""},
        {8, std::nan (""), "a non-finite value"},
        {8, "nan", "a text that is not a number"},
        {8, "inf", "a text that is not a number"},
        {8, array, "a value that is not a number or a text"},
        {8, binary, "a value that is not a number or a text"},
        {0.5, std::numeric_limits<double>::infinity(), "a non-finite value"},
        {0.5, 3, ""},
        {0.5, true, ""},
        {"ROOM", 5, "a number for a text"},
        {"ROOM", 2.5, "a number for a text"},
        {"ROOM", "HALL", ""},
        {"ROOM", "12", ""},
        {"ROOM", array, "a value that is not a number or a text"},
        {true, 0, ""},
        {{}, "x", ""},
        {{}, array, "a value that is not a number or a text"},
    };

    auto device = std::make_unique<shared::Device> ("VEXA", "3");
    juce::ValueTree state (shared::IDs::State);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        juce::ValueTree param ("param");
        param.setProperty (shared::IDs::name, "p" + juce::String ((int) i), nullptr);

        if (!cases[i].before.isVoid())
            param.setProperty (shared::IDs::value, cases[i].before, nullptr);

        state.appendChild (param, nullptr);
    }

    device->tree.appendChild (state, nullptr);
    start (0, std::move (device));
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));
    auto published = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);
    auto mirrored = mirrorDevices().getChild (0).getChildWithName (shared::IDs::State);
    corvane::test::LogCapture log;

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE ("p" + juce::String (i) + " " + juce::JSON::toString (c.before, true) + " <- " +
                      juce::JSON::toString (c.sent, true));
        auto mirror = mirrored.getChild (i);
        const auto service = published.getChild (i);
        mirror.setProperty (shared::IDs::value, c.sent, nullptr);

        if (juce::String (c.refusal).isEmpty())
        {
            ASSERT_TRUE (pumpUntil ([&] { return service[shared::IDs::value].equalsWithSameType (c.sent); }));
            continue;
        }

        // Back in step with the service, which kept its value.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                return c.before.isVoid() ? !mirror.hasProperty (shared::IDs::value)
                                         : mirror[shared::IDs::value].equalsWithSameType (c.before);
            }));
        EXPECT_TRUE (service[shared::IDs::value].equalsWithSameType (c.before));
        EXPECT_EQ (service.hasProperty (shared::IDs::value), !c.before.isVoid());
        EXPECT_TRUE (log.contains (juce::String ("Refused ") + c.refusal + " for p")) << log.all();
    }
}

// The stored record of a client's address shows whether it is connected: true once its link is
// up, false once that link is lost: the client leaving, or the service stopping (which removes its
// nodes without reporting their links lost).
TEST_F (NetworkDeviceServerTest, ALostClientLinkMarksItsRecordNotConnected)
{
    using shared::ConnectionRequestsManager;
    const juce::String address{"127.0.0.1"};

    const auto connected = [&]
    {
        const auto clients = ConnectionRequestsManager::fetchClientsState();

        for (const auto& record : clients)
            if (record[shared::IDs::ipAddress].toString() == address)
                return record[shared::IDs::connected];

        return juce::var();
    };

    for (const auto clientLeaves : {true, false})
    {
        SCOPED_TRACE (clientLeaves ? "the client stops" : "the service stops");
        ConnectionRequestsManager::updateClientState (address, true);
        start();
        ASSERT_TRUE (waitForMirror());
        ASSERT_EQ (pair->clientNodeOnServer()->getAddress(), address);
        EXPECT_TRUE (pumpUntil ([&] { return connected() == juce::var (true); }));

        if (clientLeaves)
        {
            pair->getClient().stop();
            EXPECT_TRUE (pumpUntil ([&] { return connected() == juce::var (false); }));
            EXPECT_TRUE (pumpUntil ([this] { return pair->getServer().getConnectionCount() == 0; }));
        }
        else
        {
            pair->getServer().stop();
            EXPECT_EQ (connected(), juce::var (false));
        }

        TearDown();
        ConnectionRequestsManager::removeClientDetails (address);
    }
}

TEST_F (NetworkDeviceServerTest, AWholeTreeThatDoesNotFitClosesThatClientsLink)
{
    corvane::test::LogCapture log;
    start (4096, makeDevice (200, 20), false);

    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("does not fit a message: closing connection"); }));
    ASSERT_TRUE (pumpUntil ([this] { return pair->getServer().getConnectionCount() == 0; }));
    EXPECT_FALSE (mirrorDevices().isValid() && mirrorDevices().getNumChildren() > 0);
}

TEST_F (NetworkDeviceServerTest, AStructuralRecordThatDoesNotFitClosesEveryClientLink)
{
    corvane::test::LogCapture log;
    start (4096);
    ASSERT_TRUE (waitForMirror());

    devices->addDevice (makeDevice (200, 20));
    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("closing every client link"); }));
    ASSERT_TRUE (pumpUntil ([this] { return pair->getServer().getConnectionCount() == 0; }));
}

// A change group too large for one message that begins with a property record is no property
// batch: nothing of it may reach a client before the links close, or a mirror would hold half of a
// structural change.
TEST_F (NetworkDeviceServerTest, AGroupThatDoesNotFitSendsNothingBeforeTheLinksClose)
{
    corvane::test::LogCapture log;
    const int count = 60;
    start (8192, makeDevice (count, 1));
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));

    std::atomic<int> received{0};
    pair->serverNodeOnClient()->getMessageMap().registerMessageHandler<shared::messages::ValueTreeMessage<105>> (
        [&received] (const shared::messages::ValueTreeMessage<105>&) { ++received; });

    // Property records of more than one message's worth, then a device too large for one.
    {
        const shared::ThrottledValueTreeSynchroniser::ChangeGroup group;
        auto state = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);

        for (int i = 0; i < count; ++i)
            state.getChild (i).setProperty (shared::IDs::value, juce::String::repeatedString ("v", 300), nullptr);

        devices->addDevice (makeDevice (200, 20));
    }

    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("closing every client link"); }));
    ASSERT_TRUE (pumpUntil ([this] { return pair->getClient().getConnectionCount() == 0; }));
    ASSERT_TRUE (pumpPosted (4));
    EXPECT_EQ (received.load(), 0);
    EXPECT_FALSE (log.contains ("sending it in parts")) << log.all();
}

TEST_F (NetworkDeviceServerTest, APropertyBatchThatDoesNotFitIsSentInParts)
{
    corvane::test::LogCapture log;
    const int count = 60;
    start (8192);
    ASSERT_TRUE (waitForMirror());

    // Added while connected: the device's tree alone fits a message.
    devices->addDevice (makeDevice (count, 1));
    ASSERT_TRUE (pumpUntil ([this] { return mirrorDevices().getNumChildren() == 1; }));

    auto state = server->getDevicesTree().getChild (0).getChildWithName (shared::IDs::State);
    const auto longValue = juce::String::repeatedString ("v", 300);

    for (int i = 0; i < count; ++i)
        state.getChild (i).setProperty (shared::IDs::value, longValue + juce::String (i), nullptr);

    auto mirrored = mirrorDevices().getChild (0).getChildWithName (shared::IDs::State);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            for (int i = 0; i < count; ++i)
                if (mirrored.getChild (i)[shared::IDs::value].toString() != longValue + juce::String (i))
                    return false;

            return true;
        }));
    EXPECT_TRUE (log.contains ("sending it in parts"));
    EXPECT_EQ (pair->getServer().getConnectionCount(), 1);
}
} // namespace

namespace
{
// A drag on a device's param crosses the unplugging of a device before it: the client's record,
// made against the old order, reaches a service whose devices have moved up. With two devices of
// one model the path now leads nowhere; with three it leads to the next device's param. Neither
// device changes, the refusal is logged, and the sender is given the current value of the param
// it meant.
TEST_F (NetworkDeviceServerTest, AnEditCrossingTheUnplugOfAnEarlierDeviceChangesNoDevice)
{
    for (const int count : {2, 3})
    {
        SCOPED_TRACE (juce::String (count) + " devices");
        start();
        ASSERT_TRUE (waitForMirror());
        std::vector<shared::Device*> published;

        for (int i = 0; i < count; ++i)
        {
            // One model and one uid: only their process-wide keys tell them apart.
            auto device = std::make_unique<shared::Device> ("VEXA", "3");
            juce::ValueTree state (shared::IDs::State);
            state.appendChild (juce::ValueTree ("param")
                                   .setProperty (shared::IDs::name, "Vol", nullptr)
                                   .setProperty (shared::IDs::value, -20.0, nullptr),
                               nullptr);
            device->tree.appendChild (state, nullptr);
            published.push_back (device.get());
            devices->addDevice (std::move (device));
        }

        ASSERT_TRUE (pumpUntil ([&] { return mirrorDevices().getNumChildren() == count; }));
        auto edited = mirrorDevices().getChild (1).getChild (0).getChild (0);
        const auto editedKey = "key=" + mirrorDevices().getChild (1)[shared::IDs::key].toString();
        const corvane::test::LogCapture log;

        // The edit waits in the client while the first device goes; it is sent before the client
        // hears of that.
        edited.setProperty (shared::IDs::value, -44.0, nullptr);
        devices->removeDevice (published[0]);
        ASSERT_TRUE (client->sendPendingChanges (pair->getServerId()));

        // The service answers the refusal with the current value, which the mirror then shows.
        ASSERT_TRUE (pumpUntil ([&] { return (double) edited[shared::IDs::value] == -20.0; })) << log.all();
        EXPECT_TRUE (log.contains ("Refused an edit of ")) << log.all();
        EXPECT_TRUE (log.contains (editedKey)) << log.all();

        for (const auto& device : server->getDevicesTree())
            EXPECT_EQ ((double) device.getChild (0).getChild (0)[shared::IDs::value], -20.0)
                << device[shared::IDs::key].toString();

        TearDown();
    }
}

/** A flagship's renderer model over a renderer stand-in that offers "renderer-a.local", on a
    device not yet published. */
struct RendererDevice
{
    RendererDevice()
    {
        renderer.addTarget ("renderer-a.local", false);
        factory.addStrategy (std::make_shared<shared::LookupTableValueModelFactory>());
        factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
        device->tree.appendChild (state, nullptr);
        model = std::make_unique<VexRendererModel> (nullptr, state, valueModels, nullptr);
    }

    corvane::test::ThreadedTestRenderer renderer;
    shared::ValueModelFactory factory;
    shared::ValueModelService valueModels{factory};
    std::unique_ptr<shared::Device> device = std::make_unique<shared::Device> ("VEXA", "3");
    juce::ValueTree state{shared::IDs::State};
    std::unique_ptr<VexRendererModel> model;
};

// The renderer page's TARGET choice crosses the service's replacing its target list (another
// renderer appears): the choice, sent before the client hears of the new list, must never land in
// the monitoring format, whose place the old target list held before the service put its params in
// order. The service refuses it and says so.
TEST_F (NetworkDeviceServerTest, ATargetChoiceCrossingAReplacedTargetListIsNotWrittenIntoTheFormat)
{
    namespace IDs = shared::IDs;
    RendererDevice at;
    auto& renderer = at.renderer;
    auto& state = at.state;
    auto& model = at.model;
    auto device = std::move (at.device);
    const auto renderers = state.getChildWithName (IDs::Renderers);
    auto servicePa = [&] (const juce::String& name)
    {
        auto tree = renderers;
        return shared::ValueTreeHelpers::getParameter (tree, name, false);
    };

    start (0, std::move (device));
    auto mirrored = [&] (const juce::String& name)
    {
        auto tree = mirrorDevices().getChild (0).getChildWithName (IDs::State).getChildWithName (IDs::Renderers);
        return shared::ValueTreeHelpers::getParameter (tree, name, false);
    };

    const juce::StringArray formats{"A", "B", "C"};
    const corvane::test::LogCapture log;

    for (int attempt = 0; !log.contains ("Refused an edit of "); ++attempt)
    {
        ASSERT_LT (attempt, 8) << "the choice reached the service before its list was replaced every time";

        // Connected to the first renderer, which shows format "C".
        servicePa (IDs::target).setProperty (IDs::value, 1, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return renderer.calls().contains ("connect renderer-a.local"); }));
        renderer.setFormats (formats, false);
        renderer.setActive ("C", false);
        ASSERT_TRUE (pumpUntil ([&] { return (int) mirrored (IDs::monitoringFormat)[IDs::value] == 2; }));
        ASSERT_TRUE (pumpUntil ([&] { return (int) mirrored (IDs::target)[IDs::value] == 1; }));
        renderer.clearCalls();

        // NONE is chosen at the client as another renderer appears at the service (whose refresh
        // waits on its message thread), and goes out before the client hears of the new list.
        auto chosen = mirrored (IDs::target);
        chosen.setProperty (IDs::value, 0, nullptr);
        renderer.addTarget ("renderer-" + juce::String (attempt) + ".local", false);
        ASSERT_TRUE (client->sendPendingChanges (pair->getServerId()));
        ASSERT_TRUE (pumpUntil ([&] { return mirrored (IDs::target) != chosen; }));
        ASSERT_TRUE (pumpUntil (
            [&] { return renderer.calls().contains ("disconnect") || log.contains ("Refused an edit of "); }));
        ASSERT_TRUE (pumpPosted (4));

        EXPECT_FALSE (renderer.calls().contains ("request A")) << renderer.calls().joinIntoString (", ");

        // A choice that reached the old list disconnected the renderer: the attempt is made again.
        if (renderer.calls().contains ("disconnect"))
            continue;

        ASSERT_TRUE (servicePa (IDs::monitoringFormat).isValid());
        EXPECT_EQ ((int) servicePa (IDs::monitoringFormat)[IDs::value], 2);
        EXPECT_TRUE (log.contains ("name=Trgt")) << log.all();
    }

    model.reset();
}

// A TARGET choice sent before the client hears that the service made "Trgt" anew with another list:
// the new param stands at the old one's place under its name and model id, but an entry's index
// of the old list may name another target in the new one. The choice is refused, never applied.
TEST_F (NetworkDeviceServerTest, AnEntryChosenOnAReplacedTargetListIsNotAppliedToTheNewList)
{
    namespace IDs = shared::IDs;
    RendererDevice at;
    auto& renderer = at.renderer;
    auto& state = at.state;
    auto& model = at.model;
    auto device = std::move (at.device);
    auto renderers = state.getChildWithName (IDs::Renderers);

    start (0, std::move (device));
    auto mirrored = [&]
    {
        auto tree = mirrorDevices().getChild (0).getChildWithName (IDs::State).getChildWithName (IDs::Renderers);
        return shared::ValueTreeHelpers::getParameter (tree, IDs::target, false);
    };

    const corvane::test::LogCapture log;

    for (int attempt = 0; !log.contains ("Refused an edit of "); ++attempt)
    {
        ASSERT_LT (attempt, 8) << "the choice reached the service before its list was replaced every time";

        // Connected to renderer-a: the client shows NONE | renderer-a.local | ... | MANUAL ADDRESS.
        shared::ValueTreeHelpers::getParameter (renderers, IDs::target, false).setProperty (IDs::value, 1, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return renderer.calls().contains ("connect renderer-a.local"); }));
        ASSERT_TRUE (pumpUntil ([&] { return (int) mirrored()[IDs::value] == 1; }));
        renderer.clearCalls();

        // Another renderer appears (the service's refresh waits on its message thread) as the user
        // picks MANUAL ADDRESS, the last entry of the list shown, which goes out before the client
        // hears of the new list, where that entry's index names the new renderer.
        const auto fresh = "renderer-b" + juce::String (attempt) + ".local";
        renderer.addTarget (fresh, false);
        auto edited = mirrored();
        edited.setProperty (IDs::value, attempt + 2, nullptr);
        ASSERT_TRUE (client->sendPendingChanges (pair->getServerId()));

        ASSERT_TRUE (pumpUntil ([&] { return mirrored().isValid() && mirrored() != edited; }));
        ASSERT_TRUE (pumpUntil ([&] { return !renderer.calls().isEmpty() || log.contains ("Refused an edit of "); }));
        ASSERT_TRUE (pumpPosted (8));

        EXPECT_FALSE (renderer.calls().contains ("connect " + fresh))
            << "the user picked MANUAL ADDRESS; the renderer was asked: " << renderer.calls().joinIntoString (", ");
    }

    EXPECT_TRUE (log.contains ("name=Trgt")) << log.all();
    model.reset();
}
} // namespace
