#include "Network/NetworkDeviceServer.h"

#include "Network/ClientValueCheck.h"
#include "Network/RefusedParams.h"

#include "controller/NetworkController.h"
#include "core/BinaryFormReader.h"
#include "core/CorvaneNetworkException.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"
#include "model/NodeIdentity.h"
#include "state/ConnectionRequestsManager.h"
#include "sync/Synchroniser.h"

namespace
{
using Synchro = shared::ThrottledValueTreeSynchroniser;
using Scheme = corvane::network::NetworkController::MessageSendScheme;

/** The service's version text, published on `Devices`. */
const juce::String serviceVersion{"1.3.5"};

/** The length of the property record at the start of the bytes, or 0 when they do not start with
    a whole property record. */
size_t propertyRecordLength (const void* data, size_t size)
{
    corvane::network::BinaryFormReader reader (data, size);
    juce::uint8 type = 0;
    int length = 0, index = 0;
    juce::String name;
    juce::var value;

    if (!reader.readByte (type) || type != shared::Synchroniser::propertyChanged ||
        !reader.readCompressedInt (length) || length < 0)
        return 0;

    while (--length >= 0)
        if (!reader.readCompressedInt (index))
            return 0;

    if (!reader.readString (name) || !reader.readVar (value))
        return 0;

    return size - reader.getNumBytesRemaining();
}

/** A peer's identity text as a log line quotes it: at most a couple of hundred characters. */
juce::String quoted (const juce::String& identity)
{
    constexpr int maxQuotedLength = 200;
    return identity.length() <= maxQuotedLength ? identity : identity.substring (0, maxQuotedLength) + "...";
}
} // namespace

NetworkDeviceServer::NetworkDeviceServer (corvane::network::NetworkController& controllerToUse,
                                          size_t maxMessageBytesToUse)
    : maxMessageBytes (maxMessageBytesToUse)
    , node (shared::IDs::Node)
    , devices (shared::IDs::Devices)
    , controller (controllerToUse)
{
    devices.setProperty (shared::IDs::version, serviceVersion, nullptr);

    synchroniser = std::make_unique<shared::ThrottledValueTreeSynchroniser> (
        node, [this] (const void* data, size_t size) { sendChanges (data, size); },
        shared::ThrottledValueTreeSynchroniser::allChanges);

    node.appendChild (devices, nullptr);
    controller.getNodeManager().addListener (this);
    node.setProperty (shared::IDs::uid, controller.getLocalNodeState().nodeId, nullptr);

    // Clients change values only: their structural records are read and skipped, and of their
    // property records only `value` of `param` nodes is applied, and only a value the parameter
    // can hold (ClientValueCheck), and only to the param the edit was made on (the identity record
    // before it). A refused value leaves the tree as it was, so nothing goes out to the clients;
    // the sender, which shows the refused value, is sent the current one.
    controller.getMessageHandlers().registerMessageHandler<shared::messages::ValueTreeMessage<105>> (
        [this] (const shared::messages::ValueTreeMessage<105>& message) { applyClientChanges (message); });
}

void NetworkDeviceServer::applyClientChanges (const shared::messages::ValueTreeMessage<105>& message)
{
    RefusedParams refused;
    auto& refusals = controller.getRefusalLog();
    const auto& peer = message.peerAddress;

    // The searches for the param a refused edit of a changed param meant: a message of such edits
    // costs the service no more than this many. A value refused where it stands needs no search:
    // its param is always sent back.
    int lookUps = 0;
    const auto mayLookUp = [&lookUps, &refusals, &peer]
    {
        if (++lookUps <= maxLookUpsPerMessage)
            return true;

        refusals.refused (peer, "too many refused edits",
                          "Refused more than " + juce::String (maxLookUpsPerMessage) + " edits in one message from " +
                              peer + ": the current values of the rest are not sent back");
        return false;
    };

    const auto admit =
        [&refusals, &peer, &refused] (const juce::ValueTree& target, const juce::Identifier&, const juce::var& value)
    {
        const auto reason = ClientValueCheck::whyRefused (target[shared::IDs::value], value);

        if (reason.isEmpty())
            return true;

        refusals.refused (peer, reason,
                          "Refused " + reason + " for " + target[shared::IDs::name].toString() + " from " + peer);

        refused.add (target);
        return false;
    };

    // An edit that may have crossed a change of the tree: the param it was made on, where it can
    // still be found, is sent back with its current value, so the sender's mirror shows it again.
    const auto unapplied = [this, &refusals, &peer, &refused, &mayLookUp] (const Synchro::UnappliedEdit& edit)
    {
        if (edit.identity.isEmpty())
        {
            refusals.refused (peer, "an edit of a param no longer there",
                              "Refused an edit from " + peer + ": its path leads to no param any more");
            return;
        }

        if (!mayLookUp())
            return;

        const auto meant = shared::NodeIdentity::find (node, edit.identity, shared::NodeIdentity::Naming::everyName);
        refusals.refused (peer, "an edit of a changed param",
                          "Refused an edit of " + quoted (edit.identity) + " from " + peer + ": its param " +
                              (meant.isValid() ? "changed" : "is gone"));

        if (meant.hasType (shared::IDs::param))
            refused.add (meant);
    };

    if (!Synchro::applyChange (node, message.data.getData(), message.data.getSize(), nullptr,
                               Synchro::ApplyScope::propertyChangesOnly, nullptr, admit, unapplied))
        refusals.refused (peer, "malformed tree change records",
                          "Malformed tree change records from " + peer + ": the rest of its message not applied");

    if (!refused.isEmpty())
        sendCurrentValues (refused.getParams(), message.connectionId);
}

NetworkDeviceServer::~NetworkDeviceServer()
{
    controller.getNodeManager().removeListener (this);

    for (auto* manager : deviceManagers)
        manager->removeListener (this);

    // The controller's listener may still deliver a 105 after this publisher is gone.
    controller.getMessageHandlers().registerMessageHandler<shared::messages::ValueTreeMessage<105>> (nullptr);
    synchroniser.reset();
}

void NetworkDeviceServer::addDeviceManager (shared::DeviceManager* manager)
{
    manager->addListener (this);
    deviceManagers.push_back (manager);
}

void NetworkDeviceServer::deviceAdded (shared::Device* device)
{
    if (device->tree.hasProperty (shared::IDs::name) && device->tree.hasProperty (shared::IDs::key))
        devices.appendChild (device->tree, nullptr);
}

void NetworkDeviceServer::deviceRemoved (shared::Device* device)
{
    devices.removeChild (device->tree, nullptr);
}

void NetworkDeviceServer::nodeConnected (corvane::network::INode* client)
{
    const auto connectionId = client->getConnectionId();

    {
        const std::lock_guard<std::mutex> lock (clientConnectionsLock);
        clientConnections.insert (connectionId);
    }

    juce::MemoryOutputStream stream;
    node.writeToStream (stream);

    shared::messages::ValueTreeMessage<104> message;
    message.data = stream.getMemoryBlock();

    try
    {
        controller.sendMessage (message, Scheme::ToConnection, connectionId);
    }
    catch (const corvane::network::CorvaneNetworkException&)
    {
        juce::Logger::writeToLog ("Device tree of " + juce::String ((juce::int64) message.data.getSize()) +
                                  " bytes does not fit a message: closing connection " + juce::String (connectionId));
        controller.disconnect (connectionId);
        return;
    }

    shared::ConnectionRequestsManager::updateClientProperty (client->getAddress(), shared::IDs::name,
                                                             client->getName());
    shared::ConnectionRequestsManager::updateClientProperty (client->getAddress(), shared::IDs::connected, true);
}

void NetworkDeviceServer::nodeConnectionLost (corvane::network::INode* client)
{
    {
        const std::lock_guard<std::mutex> lock (clientConnectionsLock);
        clientConnections.erase (client->getConnectionId());
    }

    shared::ConnectionRequestsManager::updateClientProperty (client->getAddress(), shared::IDs::connected, false);
}

void NetworkDeviceServer::nodeRemoved (corvane::network::INode* client)
{
    // A link lost first was already marked; only a node removed with its link up is left.
    {
        const std::lock_guard<std::mutex> lock (clientConnectionsLock);

        if (clientConnections.erase (client->getConnectionId()) == 0)
            return;
    }

    shared::ConnectionRequestsManager::updateClientProperty (client->getAddress(), shared::IDs::connected, false);
}

void NetworkDeviceServer::sendChanges (const void* data, size_t size)
{
    if (size == 0 || trySend (data, size))
        return;

    // Only a buffer of property records alone may go in parts: a part of a structural change
    // would leave the mirrors' children other than the service's.
    if (const auto parts = propertyBatchParts (data, size); !parts.empty())
    {
        juce::Logger::writeToLog ("Property batch of " + juce::String ((juce::int64) size) +
                                  " bytes does not fit a message: sending it in parts");

        for (const auto& [start, length] : parts)
            trySend (static_cast<const char*> (data) + start, length);

        return;
    }

    juce::Logger::writeToLog ("Change record of " + juce::String ((juce::int64) size) +
                              " bytes does not fit a message: closing every client link");
    closeEveryClientLink();
}

std::vector<std::pair<size_t, size_t>> NetworkDeviceServer::propertyBatchParts (const void* data, size_t size) const
{
    // The message header and the block's length come before the records.
    const auto limit = maxMessageBytes > messageOverhead ? maxMessageBytes - messageOverhead : 0;
    const auto* bytes = static_cast<const char*> (data);
    std::vector<std::pair<size_t, size_t>> parts;
    size_t partStart = 0, position = 0;

    while (position < size)
    {
        const auto length = propertyRecordLength (bytes + position, size - position);

        if (length == 0 || length > limit)
            return {};

        if (position + length - partStart > limit)
        {
            parts.emplace_back (partStart, position - partStart);
            partStart = position;
        }

        position += length;
    }

    if (position > partStart)
        parts.emplace_back (partStart, position - partStart);

    return parts;
}

bool NetworkDeviceServer::trySend (const void* data, size_t size)
{
    // A message object per send: property batches come from the synchroniser's thread while
    // structural records come from the message thread.
    shared::messages::ValueTreeMessage<105> message;
    message.data = juce::MemoryBlock (data, size);

    try
    {
        controller.sendMessage (message, Scheme::ToAllConnections, -1);
        return true;
    }
    catch (const corvane::network::CorvaneNetworkException&)
    {
        return false;
    }
}

void NetworkDeviceServer::sendCurrentValues (const juce::Array<juce::ValueTree>& params, int connectionId)
{
    // Property records of the values the parameters hold now (a removal for one without a
    // value), resolved against the tree as it is: structural records go out at once, so the
    // client's mirror has the same children.
    juce::MemoryOutputStream records;

    for (const auto& param : params)
    {
        const auto* value = param.getPropertyPointer (shared::IDs::value);
        shared::Synchroniser::writeHeader (
            node, records,
            value != nullptr ? shared::Synchroniser::propertyChanged : shared::Synchroniser::propertyRemoved, param);
        records.writeString (shared::IDs::value.toString());

        if (value != nullptr)
            value->writeToStream (records);
    }

    shared::messages::ValueTreeMessage<105> message;
    message.data = records.getMemoryBlock();

    try
    {
        controller.sendMessage (message, Scheme::ToConnection, connectionId);
    }
    catch (const corvane::network::CorvaneNetworkException&)
    {
        juce::Logger::writeToLog ("Current values not sent back to connection " + juce::String (connectionId));
    }
}

void NetworkDeviceServer::closeEveryClientLink()
{
    std::set<int> links;

    {
        const std::lock_guard<std::mutex> lock (clientConnectionsLock);
        links = clientConnections;
    }

    juce::MessageManager::callAsync (
        [weakController = juce::WeakReference<corvane::network::NetworkController> (&controller), links]
        {
            if (auto* target = weakController.get())
                for (const auto id : links)
                    target->disconnect (id);
        });
}
