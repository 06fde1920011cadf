/*
 * Publishes a Node tree with a Devices child through a network controller and keeps clients in
 * step with it. The whole tree (104) goes to each node as it connects, the synchroniser sends
 * local changes (105) to every accepted connection, and incoming 105 records are applied as
 * property changes only. The constructor registers a handler and a node-manager listener that the
 * destructor removes, so the publisher has to go before the controller. The two marker methods
 * send one message of a type with no handler on the receiving side and pump the message loop until
 * it is handled, a point by which everything sent earlier on that link has arrived.
 */
#include "TestDevicePublisher.h"

#include "controller/NetworkController.h"
#include "messages/CommandMessage.h"
#include "messages/MeterDataMessage.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <functional>

namespace corvane::test
{
namespace
{
using Scheme = corvane::network::NetworkController::MessageSendScheme;
// Short names for the controller's send schemes: one connection by id, every accepted connection,
// every connected node.
constexpr auto toConnection = Scheme::ToConnection;
constexpr auto toEveryAcceptedConnection = Scheme::ToAllConnections;
constexpr auto toEveryConnectedNode = Scheme::ToConnectedNodes;
} // namespace

TestDevicePublisher::TestDevicePublisher (corvane::network::NetworkController& controllerToUse)
    : controller (controllerToUse)
    , tree (shared::IDs::Node)
{
    // The uid is the controller's node id, which sendMeters also puts in each meter frame.
    tree.setProperty (shared::IDs::uid, controller.getLocalNodeState().nodeId, nullptr);
    tree.appendChild (juce::ValueTree (shared::IDs::Devices).setProperty (shared::IDs::version, "1.0.0", nullptr),
                      nullptr);

    // Built after the tree has its uid and Devices child; each change record it produces is
    // wrapped in a 105 and sent to every accepted connection.
    synchroniser = std::make_unique<shared::ThrottledValueTreeSynchroniser> (
        tree,
        [this] (const void* data, size_t size)
        {
            shared::messages::ValueTreeMessage<105> message;
            message.data = juce::MemoryBlock (data, size);
            controller.sendMessage (message, toEveryAcceptedConnection, -1);
        },
        shared::ThrottledValueTreeSynchroniser::allChanges);

    // Clients may only change parameter values: every other record from them is skipped.
    controller.getMessageHandlers().registerMessageHandler<shared::messages::ValueTreeMessage<105>> (
        [this] (const shared::messages::ValueTreeMessage<105>& message)
        {
            // applyChange counts into skipped the records that propertyChangesOnly does not allow,
            // and the refusal log gets that count with the sender's address.
            int skipped = 0;
            shared::ThrottledValueTreeSynchroniser::applyChange (
                tree, message.data.getData(), message.data.getSize(), nullptr,
                shared::ThrottledValueTreeSynchroniser::ApplyScope::propertyChangesOnly, &skipped);
            controller.getRefusalLog().refused (message.peerAddress, "tree change record",
                                                "Skipped " + juce::String (skipped) + " tree change records from " +
                                                    message.peerAddress + ": clients may set only parameter values",
                                                skipped);
        });

    // Listening lets nodeConnected send the full tree to each new connection.
    controller.getNodeManager().addListener (this);
}

TestDevicePublisher::~TestDevicePublisher()
{
    // Removing the listener and the 105 handler first stops callbacks into this object before its
    // members go.
    controller.getNodeManager().removeListener (this);
    controller.getMessageHandlers().registerMessageHandler<shared::messages::ValueTreeMessage<105>> (nullptr);

    // The SoundID handlers exist only after recordSoundIdReplies, so they are cleared only then.
    if (recordingSoundId)
    {
        auto& handlers = controller.getMessageHandlers();
        handlers.registerMessageHandler<shared::messages::SoundIdMeasureMessage> (nullptr);
        handlers.registerMessageHandler<shared::messages::SoundIdImportProfileMessage> (nullptr);
        handlers.registerMessageHandler<shared::messages::CommandMessage<106>> (nullptr);
    }
    // Resetting here ends the synchroniser and its sending callback inside the destructor body,
    // before any member is destroyed.
    synchroniser.reset();
}

juce::ValueTree TestDevicePublisher::getDevices() const
{
    return tree.getChildWithName (shared::IDs::Devices);
}

void TestDevicePublisher::sendMeters (int deviceKey, std::vector<juce::var> groups)
{
    shared::messages::MeterDataMessage<107> message;
    message.nodeUid = controller.getLocalNodeState().nodeId;
    message.deviceKey = deviceKey;
    message.values = std::move (groups);
    // Meters go by the connected-nodes scheme, unlike tree changes, which go to accepted
    // connections.
    controller.sendMessage (message, toEveryConnectedNode, -1);
}

void TestDevicePublisher::recordSoundIdReplies()
{
    // Setting the flag first tells the destructor to clear the three handlers registered below.
    recordingSoundId = true;
    auto& handlers = controller.getMessageHandlers();

    handlers.registerMessageHandler<shared::messages::SoundIdMeasureMessage> (
        [this] (const shared::messages::SoundIdMeasureMessage& message)
        { soundIdReplies.add ("108 {" + juce::String (message.answer) + "}"); });

    handlers.registerMessageHandler<shared::messages::SoundIdImportProfileMessage> (
        [this] (const shared::messages::SoundIdImportProfileMessage& message)
        {
            soundIdReplies.add ("109 {" + juce::String (message.accepted) + ", " + juce::String (message.mode) + ", " +
                                message.profileName + ", " + juce::String (message.profileIndex) + "}");
        });

    handlers.registerMessageHandler<shared::messages::CommandMessage<106>> (
        [this] (const shared::messages::CommandMessage<106>& message)
        {
            // For example command 5 on device 2 with value 0.5 is recorded as "106 {5, 2, 0.5}".
            soundIdReplies.add ("106 {" + juce::String (message.commandId) + ", " + juce::String (message.deviceKey) +
                                ", " + juce::JSON::toString (message.value, true) + "}");
        });
}

namespace
{
/** Sends a marker of a type that the receiving side has no handler for, handles it there for the
    wait alone and runs the message loop until it arrived. */
template <typename Marker>
bool passMarker (corvane::network::NetworkController& from, corvane::network::MessageClientMap& handlers,
                 std::function<void (Marker&, int)> label, std::function<bool (const Marker&, int)> isLabelled)
{
    // The counter is shared by all calls for the same Marker type, so each call gets a new number
    // and a marker left over from an earlier call cannot end this wait.
    static int markersSent = 0;
    const auto number = ++markersSent;
    // Held by shared pointer so the handler's copy keeps the flag alive on its own, whenever the
    // message loop calls it.
    auto arrived = std::make_shared<bool> (false);

    if (handlers.hasHandler (Marker().getType()))
        return false; // the marker would take the place of a real handler

    handlers.registerMessageHandler<Marker> (
        [arrived, number, isLabelled] (const Marker& message)
        {
            if (isLabelled (message, number))
                *arrived = true;
        });

    Marker marker;
    label (marker, number);
    auto sent = true;

    // An exception from sendMessage counts as not sent, so the wait is skipped and false is
    // returned.
    try
    {
        from.sendMessage (marker, toEveryAcceptedConnection, -1);
    }
    catch (const std::exception&)
    {
        sent = false;
    }

    const auto handled = sent && pumpUntil ([&] { return *arrived; });
    // Cleared on every path after registration, so the Marker type again has no handler, as the
    // check on entry requires.
    handlers.registerMessageHandler<Marker> ({});
    return handled;
}
} // namespace

bool TestDevicePublisher::receivedEverythingSentBy (corvane::network::NetworkController& client)
{
    // A text that only travels from a service to its clients.
    using Marker = shared::messages::SoundIdExportAbortedMessage;
    // The client sends the marker and this publisher's own handlers wait for it; number 3 is sent
    // as "marker 3", and only that text ends the wait.
    return passMarker<Marker> (
        client, controller.getMessageHandlers(), [] (Marker& m, int n) { m.text = "marker " + juce::String (n); },
        [] (const Marker& m, int n) { return m.text == "marker " + juce::String (n); });
}

bool TestDevicePublisher::deliveredEverythingSentTo (corvane::network::NetworkController& client)
{
    // A device command, which only travels from a client to its service.
    using Marker = shared::messages::CommandMessage<106>;
    // The client's node for this publisher is looked up by this controller's own node id.
    auto* self = client.getNodeManager().getNode (controller.getLocalNodeState().nodeId);

    // What arrives over the client's link to this publisher goes to the handlers of the client's
    // node for it.
    if (self == nullptr)
        return false;

    // Here this controller sends and the client's handlers for that node wait; number n travels as
    // command id -n, so number 4 is sent as -4.
    return passMarker<Marker> (
        controller, self->getMessageMap(), [] (Marker& m, int n) { m.commandId = -n; },
        [] (const Marker& m, int n) { return m.commandId == -n; });
}

void TestDevicePublisher::nodeConnected (corvane::network::INode* node)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);

    shared::messages::ValueTreeMessage<104> message;
    message.data = stream.getMemoryBlock();
    // Each newly connected node gets the whole serialised tree as one 104, addressed to that
    // node's connection id only.
    controller.sendMessage (message, toConnection, node->getConnectionId());
}
} // namespace corvane::test
