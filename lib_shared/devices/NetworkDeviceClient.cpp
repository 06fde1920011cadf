/*
 * Mirrors the devices of every server node that the node manager reports. Per node id it keeps a
 * ServerNodeWithDevices record, the INode pointer and a `Node` {uid} child of nodeRegistry.
 * Message 102 replaces that child's contents with the received tree, message 103 applies a change
 * record to its `Devices` child, and the SoundId messages are relayed to the UI handler. The node
 * callbacks drive the lifetime: nodeAdded creates the record and registers handlers, nodeConnected
 * adds the record's mirror to connectedNodes, nodeConnectionLost empties the registry devices and
 * removes the mirror, and nodeRemoved undoes all of it.
 */
#include "devices/NetworkDeviceClient.h"

#include "controller/NetworkController.h"
#include "core/BinaryFormReader.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"

namespace shared
{
using corvane::network::BinaryFormReader;
using DevicesTree = messages::ValueTreeMessage<102>;
using DevicesChange = messages::ValueTreeMessage<103>;

NetworkDeviceClient::NetworkDeviceClient (corvane::network::NetworkController& controller, CommandManager* commands,
                                          SoundIdUiMessageHandler* handler)
    : DeviceManager (controller, commands)
    , nodeRegistry (IDs::Nodes)
    , connectedNodes (IDs::Nodes)
    , nodeManager (&controller.getNodeManager())
    , soundIdHandler (handler)
{
    if (nodeManager != nullptr)
        nodeManager->addListener (this);
}

NetworkDeviceClient::~NetworkDeviceClient()
{
    if (nodeManager != nullptr)
        nodeManager->removeListener (this);

    // Clearing each node's handlers first means no lambda that captures `this` runs after
    // destruction.
    for (const auto& [id, node] : nodes)
        removeHandlers (node);

    records.clear();
}

ServerNodeWithDevices* NetworkDeviceClient::getRecord (juce::int64 nodeId) const
{
    // find instead of operator[], so an unknown id yields null rather than an empty record.
    auto found = records.find (nodeId);
    return found != records.end() ? found->second.get() : nullptr;
}

bool NetworkDeviceClient::sendPendingChanges (juce::int64 nodeId) const
{
    auto* record = getRecord (nodeId);
    // A record without a synchroniser yet gives false, and nothing is sent.
    auto* synchroniser = record != nullptr ? record->getSynchroniser() : nullptr;

    if (synchroniser == nullptr)
        return false;

    synchroniser->sendPendingChanges();
    return true;
}

juce::ValueTree NetworkDeviceClient::findRegistryNode (juce::int64 nodeId) const
{
    // Registry children are matched by a uid property equal to the node id.
    return nodeRegistry.getChildWithProperty (IDs::uid, nodeId);
}

void NetworkDeviceClient::nodeAdded (corvane::network::INode* node)
{
    if (node == nullptr)
        return;

    const auto id = node->getNodeId();

    // A node added again under the same id keeps its record; the stored INode pointer is still
    // updated below.
    if (records.find (id) == records.end())
        records[id] = std::make_unique<ServerNodeWithDevices> (node, networkController);

    nodes[id] = node;

    // The check prevents a second `Node` {uid} child when the node is added again.
    if (!findRegistryNode (id).isValid())
        nodeRegistry.appendChild (juce::ValueTree (IDs::Node).setProperty (IDs::uid, id, nullptr), nullptr);

    registerHandlers (node);
}

void NetworkDeviceClient::nodeConnected (corvane::network::INode* node)
{
    // Only nodes with a record are handled; the indexOf check keeps a reconnection from adding the
    // mirror twice.
    if (auto* record = node != nullptr ? getRecord (node->getNodeId()) : nullptr)
        if (connectedNodes.indexOf (record->getMirror()) < 0)
            connectedNodes.appendChild (record->getMirror(), nullptr);
}

void NetworkDeviceClient::nodeConnectionLost (corvane::network::INode* node)
{
    if (node == nullptr)
        return;

    const auto id = node->getNodeId();

    // Only the `Devices` contents are cleared; the `Node` {uid} child stays, so a later 102 can
    // still find it.
    if (auto registryDevices = findRegistryNode (id).getChildWithName (IDs::Devices); registryDevices.isValid())
        registryDevices.removeAllChildren (nullptr);

    // The record's own mirror leaves the connected nodes, whether or not it ever got its uid.
    if (auto* record = getRecord (id))
        connectedNodes.removeChild (record->getMirror(), nullptr);
}

void NetworkDeviceClient::nodeRemoved (corvane::network::INode* node)
{
    if (node == nullptr)
        return;

    const auto id = node->getNodeId();
    nodeRegistry.removeChild (findRegistryNode (id), nullptr);

    if (auto* record = getRecord (id))
        connectedNodes.removeChild (record->getMirror(), nullptr);

    // Handlers are removed while the node pointer is still valid, before the record and pointer
    // are erased.
    removeHandlers (node);
    records.erase (id);
    nodes.erase (id);
    logRegistry();
}

void NetworkDeviceClient::registerHandlers (corvane::network::INode* node)
{
    auto& map = node->getMessageMap();
    const auto id = node->getNodeId();

    map.registerMessageHandler<DevicesTree> (
        [this, id] (const DevicesTree& message)
        {
            // The registry node is looked up by id on each message, so once the node is removed
            // the handler just returns.
            auto registryNode = findRegistryNode (id);

            if (!registryNode.isValid())
                return;

            // Cleared first, so a failed read leaves the registry node empty.
            registryNode.removeAllChildren (nullptr);
            BinaryFormReader reader (message.data.getData(), message.data.getSize());
            juce::ValueTree received;

            // The 103 handler looks for a child named `Devices`, so only a received tree of that
            // type receives later changes.
            if (reader.readTree (received) && received.isValid())
                registryNode.appendChild (received, nullptr);

            logRegistry();
        });

    map.registerMessageHandler<DevicesChange> (
        [this, id] (const DevicesChange& message)
        {
            auto registryDevices = findRegistryNode (id).getChildWithName (IDs::Devices);

            // A change that arrives before any full tree, or after a lost connection emptied it,
            // is dropped.
            if (!registryDevices.isValid())
                return;

            ThrottledValueTreeSynchroniser::applyChange (registryDevices, message.data.getData(),
                                                         message.data.getSize(), nullptr);
            logRegistry();
        });

    using Handler = SoundIdUiMessageHandler;
    // Each relay passes the node and the message's fields to the matching SoundIdUiMessageHandler
    // method.
    relay<messages::SoundIdMeasureMessage> (map, node,
                                            [] (Handler& h, auto* n, auto&) { h.measurementModeRequestReceived (n); });
    relay<messages::SoundIdImportProfileMessage> (
        map, node, [] (Handler& h, auto* n, auto& m) { h.importProfileRequestReceived (n, m.profileName); });
    relay<messages::SoundIdImportStatusMessage> (
        map, node, [] (Handler& h, auto* n, auto& m) { h.importProfileStatusReceived (n, m.text); });
    relay<messages::SoundIdConnectedDevicesMessage> (
        map, node, [] (Handler& h, auto* n, auto&) { h.connectedDevicesRequestReceived (n); });
    relay<messages::SoundIdExportAbortedMessage> (
        map, node, [] (Handler& h, auto* n, auto& m) { h.exportAbortedStatusReceived (n, m.text); });
}

void NetworkDeviceClient::removeHandlers (corvane::network::INode* node)
{
    auto& map = node->getMessageMap();
    // Clears the same message types that registerHandlers names, so this node's map keeps no
    // lambda that captures `this`.
    map.registerMessageHandler<DevicesTree> (nullptr);
    map.registerMessageHandler<DevicesChange> (nullptr);
    map.registerMessageHandler<messages::SoundIdMeasureMessage> (nullptr);
    map.registerMessageHandler<messages::SoundIdImportProfileMessage> (nullptr);
    map.registerMessageHandler<messages::SoundIdImportStatusMessage> (nullptr);
    map.registerMessageHandler<messages::SoundIdConnectedDevicesMessage> (nullptr);
    map.registerMessageHandler<messages::SoundIdExportAbortedMessage> (nullptr);
}

void NetworkDeviceClient::logRegistry() const
{
    // The whole registry is written as XML after every change, so each log entry grows with the
    // size of the trees.
    juce::Logger::writeToLog ("NDM Nodes: " + nodeRegistry.toXmlString());
}
} // namespace shared
