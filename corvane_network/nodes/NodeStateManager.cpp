#include "nodes/NodeStateManager.h"

namespace corvane::network
{
NodeStateManager::NodeStateManager (const NodeState& local, int)
    : localState (local)
{
}

NodeStateManager::~NodeStateManager()
{
    stopTimer();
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
    startTimer (juce::jlimit (10, 5000, datagramNodeLifetimeMs / 4));
}

void NodeStateManager::setNodeRemovedHandler (NodeRemovedFunction function)
{
    const juce::ScopedLock sl (lock);
    nodeRemovedFunction = std::move (function);
}

void NodeStateManager::setDatagramNodeLifetime (int milliseconds)
{
    datagramNodeLifetimeMs = juce::jmax (1, milliseconds);

    if (isTimerRunning())
        startTimer (juce::jlimit (10, 5000, datagramNodeLifetimeMs / 4));
}

void NodeStateManager::timerCallback()
{
    forgetSilentDatagramNodes();
}

void NodeStateManager::forgetSilentDatagramNodes()
{
    const juce::ScopedLock sl (lock);
    const auto now = juce::Time::currentTimeMillis();
    juce::Array<juce::int64> silent;

    for (const auto& [id, node] : nodes)
        if (node->isKnownOnlyByDatagram() && now - node->getLastSeenTime() >= datagramNodeLifetimeMs)
            silent.add (id);

    for (auto id : silent)
    {
        juce::Logger::writeToLog ("Forgetting node " + juce::String (id) + ": no announce for " +
                                  juce::String (datagramNodeLifetimeMs / 1000) + " s");
        removeNode (id);
    }

    // Answer times older than the interval no longer limit anything.
    const auto counter = juce::Time::getMillisecondCounter();

    for (auto it = lastReplyTimes.begin(); it != lastReplyTimes.end();)
        it = counter - it->second >= announceReplyIntervalMs ? lastReplyTimes.erase (it) : std::next (it);
}

int NodeStateManager::countDatagramNodesLocked() const
{
    return (int) std::count_if (nodes.begin(), nodes.end(),
                                [] (const auto& entry) { return entry.second->isKnownOnlyByDatagram(); });
}

void NodeStateManager::refuse (const juce::String& peer, const juce::String& reason, const juce::String& line)
{
    if (refusalLog != nullptr)
        refusalLog->refused (peer, reason, line);
    else
        juce::Logger::writeToLog (line);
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
    // JUCE's listener loop parks its iterator's address in the list and takes it back when the
    // loop ends (unless a callback deleted the list); g++ 12 cannot follow that and reports a
    // dangling store where the loop ends the function.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call ([method, node] (INodeStateManager::Listener& l) { (l.*method) (node); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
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
            [this, nodeId] (const SocketAddress& target)
            {
                if (connectFunction)
                    connectFunction (target, nodeId);
            },
            [this] (int connectionId)
            {
                if (disconnectFunction)
                    disconnectFunction (connectionId);
            });

        node = created.get();
        nodes.emplace (nodeId, std::move (created));
    }
    else
    {
        // Known from datagrams so far, now confirmed by other means (discovery): it stays.
        node->setKnownOnlyByDatagram (false);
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

    // Links opened to the node whose announce has not yet come go too.
    if (nodeRemovedFunction)
        nodeRemovedFunction (nodeId);

    callListeners (&INodeStateManager::Listener::nodeRemoved, node);
    eraseNode (nodeId, node);
}

void NodeStateManager::handleAnnounceMessage (const AnnounceMessage& announce)
{
    if (announce.nodeId == localState.nodeId && announce.nodeType == localState.nodeType)
        return;

    if (!announce.cameOverTcp())
    {
        handleDatagramAnnounce (announce);
        return;
    }

    const juce::ScopedLock sl (lock);

    if (auto* node = findNodeLocked (announce.nodeId))
    {
        // Only the node's accepted link speaks for a connected node. Another link announcing its
        // id (a second program that took the same id, or a peer pretending) changes nothing: it
        // would move the node's address and datagram port, and with them its meters, to itself.
        // That link can never be accepted, so it is closed at once, with the reason in the log.
        if (node->isConnected() && announce.connectionId != node->getConnectionId())
        {
            refuse (announce.peerAddress, "announce for a connected node over another link",
                    "Closing connection " + juce::String (announce.connectionId) + " from " + announce.peerAddress +
                        ": it announced node " + juce::String (announce.nodeId) +
                        ", which is connected over connection " + juce::String (node->getConnectionId()));

            if (disconnectFunction)
                disconnectFunction (announce.connectionId);

            return;
        }

        // The link is accepted before the node's own listeners hear of the update; a link that
        // cannot be accepted (closed by this side meanwhile) connects nothing.
        const bool connects = !node->isConnected();

        if (connects && !acceptLink (announce.connectionId))
            return;

        node->update (announce.toAnnouncement());

        if (connects)
            callListeners (&INodeStateManager::Listener::nodeConnected, node);

        return;
    }

    // A new peer becomes a node only over a link that is accepted for it.
    if (announce.peerAddress.isEmpty() || !acceptLink (announce.connectionId))
        return;

    auto* node = createAndAddNode (SocketAddress (announce.peerAddress, (int) (announce.tcpPort & 0xffff)),
                                   announce.nodeId, announce.nodeType, announce.name);
    node->update (announce.toAnnouncement());
    callListeners (&INodeStateManager::Listener::nodeConnected, node);
}

bool NodeStateManager::acceptLink (int connectionId)
{
    return !connectionAcceptedFunction || connectionAcceptedFunction (connectionId);
}

void NodeStateManager::handleDatagramAnnounce (const AnnounceMessage& announce)
{
    const juce::ScopedLock sl (lock);

    if (auto* node = findNodeLocked (announce.nodeId))
    {
        // A datagram may come from anybody: a node with an accepted link keeps what its link
        // told, so nobody can redirect its meters.
        if (node->isConnected())
        {
            refuse (announce.peerAddress, "datagram announce for a connected node",
                    "Datagram announce from " + announce.peerAddress + " for connected node " +
                        juce::String (announce.nodeId) + " left unapplied");
        }
        else
        {
            node->update (announce.toAnnouncement());
        }

        if (announce.isBroadcast)
            replyToDatagramAnnounce (announce, node->getAddress());

        return;
    }

    if (announce.peerAddress.isEmpty())
        return;

    if (countDatagramNodesLocked() >= maxDatagramNodes)
    {
        refuse (announce.peerAddress, "too many datagram nodes",
                "Datagram announce of node " + juce::String (announce.nodeId) + " from " + announce.peerAddress +
                    " ignored: " + juce::String (maxDatagramNodes) + " nodes are known only from datagrams");
        return;
    }

    auto* node = createAndAddNode (SocketAddress (announce.peerAddress, (int) (announce.tcpPort & 0xffff)),
                                   announce.nodeId, announce.nodeType, announce.name);
    node->setKnownOnlyByDatagram (true);
    node->update (announce.toAnnouncement());
    replyToDatagramAnnounce (announce, node->getAddress());
}

void NodeStateManager::replyToDatagramAnnounce (const AnnounceMessage& announce, const juce::String& address)
{
    if (!announceReplyFunction)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    const auto last = lastReplyTimes.find (announce.nodeId);

    if (last != lastReplyTimes.end() && now - last->second < announceReplyIntervalMs)
        return;

    lastReplyTimes[announce.nodeId] = now;
    announceReplyFunction (address, (int) announce.discoveryPort);
}

void NodeStateManager::handleGoodByeMessage (const GoodByeMessage& goodbye)
{
    const auto nodeId = (juce::int64) goodbye.nodeId;
    const juce::ScopedLock sl (lock);

    // Only the node itself may say goodbye, over the TCP link its announce came over; a goodbye
    // by datagram or naming another node would let anyone drop peers.
    if (goodbye.transport != 1 || findNodeLocked (nodeId) == nullptr || getNodeId (goodbye.connectionId) != nodeId)
    {
        refuse (goodbye.peerAddress, "goodbye",
                "Ignoring goodbye for node " + juce::String (nodeId) + " from " + goodbye.peerAddress +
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
