#include "nodes/NodeStateManager.h"

namespace corvane::network
{
NodeStateManager::NodeStateManager (const NodeState& local, int)
    : localState (local)
{
}

NodeStateManager::~NodeStateManager()
{
    const juce::ScopedLock sl (lock);
    nodes.clear();
}

void NodeStateManager::init (MessageClientMap& map, ConnectionAcceptedFunction accepted, ConnectFunction connect,
                             DisconnectFunction disconnect)
{
    registerNodeHandlers (map);

    const juce::ScopedLock sl (lock);
    connectionAcceptedFunction = std::move (accepted);
    connectFunction = std::move (connect);
    disconnectFunction = std::move (disconnect);
}

void NodeStateManager::setAnnounceHandler (AnnounceReplyFunction function)
{
    const juce::ScopedLock sl (lock);
    announceReplyFunction = std::move (function);
}

void NodeStateManager::registerNodeHandlers (MessageClientMap& map)
{
    map.registerMessageHandler<AnnounceMessage> ([this] (const AnnounceMessage& announce)
                                                 { handleAnnounceMessage (AnnounceMessage (announce)); });
    map.registerMessageHandler<GoodByeMessage> ([this] (const GoodByeMessage& goodbye)
                                                { handleGoodByeMessage (goodbye); });
}

void NodeStateManager::addListener (INodeStateManager::Listener* listener)
{
    listeners.add (listener);
}

void NodeStateManager::removeListener (INodeStateManager::Listener* listener)
{
    listeners.remove (listener);
}

void NodeStateManager::callListeners (void (INodeStateManager::Listener::*method) (INode*), INode* node)
{
    listeners.call ([method, node] (INodeStateManager::Listener& l) { (l.*method) (node); });
}

Node* NodeStateManager::findNodeLocked (juce::int64 nodeId) const
{
    const auto it = nodes.find (nodeId);
    return it != nodes.end() ? it->second.get() : nullptr;
}

void NodeStateManager::eraseNode (juce::int64 nodeId, const Node* node)
{
    // A listener told of the removal may have removed the node itself meanwhile (and a new one
    // may stand under the id): erase only the node that was told about. It leaves the table
    // before it is destroyed, so its destructor's notifications never find it listed.
    const auto it = nodes.find (nodeId);

    if (it != nodes.end() && it->second.get() == node)
    {
        auto owned = std::move (it->second);
        nodes.erase (it);
    }
}

Node* NodeStateManager::getNode (juce::int64 nodeId) const
{
    const juce::ScopedLock sl (lock);
    return findNodeLocked (nodeId);
}

Node* NodeStateManager::getNodeOfType (NodeType type) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& [id, node] : nodes)
        if (node->getNodeType() == type)
            return node.get();
    return nullptr;
}

juce::int64 NodeStateManager::getNodeId (int connectionId) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& [id, node] : nodes)
        if (node->getConnectionId() == connectionId)
            return id;
    return -1;
}

int NodeStateManager::getNumNodes() const
{
    const juce::ScopedLock sl (lock);
    return (int) nodes.size();
}

void NodeStateManager::fetchNodes (INodeStateManager::Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    for (const auto& [id, node] : nodes)
        listener->nodeAdded (node.get());
}

juce::Array<SocketAddress> NodeStateManager::getConnectedNodeDiscoveryAddresses() const
{
    juce::Array<SocketAddress> addresses;
    const juce::ScopedLock sl (lock);

    for (const auto& [id, node] : nodes)
        if (node->isConnected())
            addresses.add (SocketAddress (node->getAddress(), node->getDiscoveryPort()));

    return addresses;
}

Node* NodeStateManager::createAndAddNode (const SocketAddress& address, juce::int64 nodeId, NodeType type,
                                          const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    auto* node = findNodeLocked (nodeId);

    if (node == nullptr)
    {
        // Each node opens its links through the controller under its own id, so that the
        // controller knows whose map a link's messages belong to.
        auto created = std::make_unique<Node> (
            address, nodeId, type, name,
            [this, nodeId] (const SocketAddress& target) -> Connection*
            { return connectFunction ? connectFunction (target, nodeId) : nullptr; },
            [this] (int connectionId)
            {
                if (disconnectFunction)
                    disconnectFunction (connectionId);
            });

        node = created.get();
        nodes.emplace (nodeId, std::move (created));
    }

    registerNodeHandlers (node->getMessageMap());
    callListeners (&INodeStateManager::Listener::nodeAdded, node);
    return node;
}

void NodeStateManager::updateNode (const SocketAddress& address, juce::int64 nodeId)
{
    const juce::ScopedLock sl (lock);

    if (auto* node = findNodeLocked (nodeId))
    {
        node->updateNewConnectionSocketAddress (address);
        callListeners (&INodeStateManager::Listener::nodeAddressUpdated, node);
    }
}

void NodeStateManager::removeNode (juce::int64 nodeId)
{
    const juce::ScopedLock sl (lock);
    auto* node = findNodeLocked (nodeId);

    if (node == nullptr)
        return;

    node->disconnect();
    callListeners (&INodeStateManager::Listener::nodeRemoved, node);
    eraseNode (nodeId, node);
}

void NodeStateManager::handleAnnounceMessage (const AnnounceMessage& announce)
{
    if (announce.nodeId == localState.nodeId && announce.nodeType == localState.nodeType)
        return;

    const juce::ScopedLock sl (lock);

    if (auto* node = findNodeLocked (announce.nodeId))
    {
        // The link is accepted before the node's own listeners hear of the update.
        const bool connects = announce.cameOverTcp() && !node->isConnected();

        if (connects && connectionAcceptedFunction)
            connectionAcceptedFunction (announce.connectionId);

        node->update (announce.toAnnouncement());

        if (connects)
            callListeners (&INodeStateManager::Listener::nodeConnected, node);

        if (announce.isBroadcast && announceReplyFunction)
            announceReplyFunction (node->getAddress(), (int) announce.discoveryPort);

        return;
    }

    if (announce.peerAddress.isEmpty())
        return;

    auto* node = createAndAddNode (SocketAddress (announce.peerAddress, (int) (announce.tcpPort & 0xffff)),
                                   announce.nodeId, announce.nodeType, announce.name);
    node->update (announce.toAnnouncement());

    if (announce.cameOverTcp())
    {
        if (connectionAcceptedFunction)
            connectionAcceptedFunction (announce.connectionId);

        callListeners (&INodeStateManager::Listener::nodeConnected, node);
    }
    else if (announceReplyFunction)
    {
        announceReplyFunction (node->getAddress(), (int) announce.discoveryPort);
    }
}

void NodeStateManager::handleGoodByeMessage (const GoodByeMessage& goodbye)
{
    const auto nodeId = (juce::int64) goodbye.nodeId;
    const juce::ScopedLock sl (lock);

    // Only the node itself may say goodbye, over the TCP link its announce came over; a goodbye
    // by datagram or naming another node would let anyone drop peers.
    if (goodbye.transport != 1 || findNodeLocked (nodeId) == nullptr || getNodeId (goodbye.connectionId) != nodeId)
    {
        juce::Logger::writeToLog ("Ignoring goodbye for node " + juce::String (nodeId) + " from " +
                                  goodbye.peerAddress +
                                  (goodbye.transport == 1 ? " over connection " + juce::String (goodbye.connectionId)
                                                          : juce::String (" by datagram")));
        return;
    }

    removeNode (nodeId);
}

void NodeStateManager::connectionLost (int connectionId)
{
    const juce::ScopedLock sl (lock);

    for (const auto& [id, node] : nodes)
    {
        if (node->getConnectionId() == connectionId)
        {
            auto* lostNode = node.get();
            callListeners (&INodeStateManager::Listener::nodeConnectionLost, lostNode);
            lostNode->connectionLost();
            return;
        }
    }
}

void NodeStateManager::reset()
{
    const juce::ScopedLock sl (lock);

    while (!nodes.empty())
    {
        const auto nodeId = nodes.begin()->first;
        auto* node = nodes.begin()->second.get();
        callListeners (&INodeStateManager::Listener::nodeRemoved, node);
        eraseNode (nodeId, node);
    }
}

void NodeStateManager::logNodes()
{
    const juce::ScopedLock sl (lock);
}
} // namespace corvane::network
