#pragma once

#include "core/MessageClientMap.h"
#include "core/Node.h"
#include "core/NodeState.h"
#include "core/RefusalLog.h"
#include "core/SocketAddress.h"
#include "nodes/AnnounceMessage.h"
#include "nodes/GoodByeMessage.h"
#include "nodes/INodeStateManager.h"

#include <functional>
#include <map>
#include <memory>

namespace corvane::network
{

/** The table of every peer node this program knows, keyed by node id, and the announce
    handshake that turns a TCP link into a connected node.

    Nodes are created from zeroconf reports (client side) or from an unknown peer's first
    announce (server side), connected when their announce arrives over a TCP link that the
    controller accepts (an announce of a connected node over another link is refused, and that
    link closed at once; a link the controller no longer holds connects nothing), unconnected
    when that link ends, and removed on a goodbye, a zeroconf removal or reset. Every change runs
    on the message thread under the manager's recursive lock; listeners are called with it held.

    Datagrams carry no proof of their sender, so a datagram announce never changes a node that is
    connected over TCP; nodes known only from datagrams are limited to maxDatagramNodes and
    forgotten after a minute without an announce; a datagram announce is answered at most once a
    second per node id. */
class NodeStateManager : public INodeStateManager, private juce::Timer
{
public:
    /** Marks the TCP link with that id accepted; false when it cannot be (the link is gone, or
        this side has closed it), and the node is then not connected over it. */
    using ConnectionAcceptedFunction = std::function<bool (int connectionId)>;

    /** Answers a datagram announce: sends the local announce to that address and port. */
    using AnnounceReplyFunction = std::function<void (const juce::String& address, int port)>;

    /** Starts opening a TCP link to the node with the given id at the address. */
    using ConnectFunction = std::function<void (const SocketAddress& address, juce::int64 nodeId)>;

    /** Closes the TCP link with that id. */
    using DisconnectFunction = std::function<void (int connectionId)>;

    /** Is told the id of every node that is removed (after its own link was closed). */
    using NodeRemovedFunction = std::function<void (juce::int64 nodeId)>;

    /** How many nodes known only from datagrams are kept at once. */
    static constexpr int maxDatagramNodes = 64;

    /** How long a node known only from datagrams is kept without a new announce. */
    static constexpr int defaultDatagramNodeLifetimeMs = 60000;

    /** The least time between two answers to datagram announces of one node id. */
    static constexpr juce::uint32 announceReplyIntervalMs = 1000;

    /** The manager recognises the program's own announces by the local state's id and type. */
    explicit NodeStateManager (const NodeState& localState, int unused = 0);

    /** Destroys the remaining nodes without notifying the manager's listeners. */
    ~NodeStateManager() override;

    /** Registers the announce and goodbye handlers in the map (replacing earlier ones) and stores
        the controller's functions. */
    void init (MessageClientMap& map, ConnectionAcceptedFunction accepted, ConnectFunction connect,
               DisconnectFunction disconnect);

    /** Stores the function that answers datagram announces. */
    void setAnnounceHandler (AnnounceReplyFunction function);

    /** Stores the function told of every removed node. */
    void setNodeRemovedHandler (NodeRemovedFunction function);

    /** Where refused announces and goodbyes are noted (null: written to the log directly). */
    void setRefusalLog (RefusalLog* log) noexcept { refusalLog = log; }

    /** How long a node known only from datagrams is kept without a new announce (tests). */
    void setDatagramNodeLifetime (int milliseconds);

    /** Forgets the nodes known only from datagrams whose last announce is older than their
        lifetime (a timer does this too). */
    void forgetSilentDatagramNodes();

    void addListener (INodeStateManager::Listener* listener) override;
    void removeListener (INodeStateManager::Listener* listener) override;

    /** The node with that id, or null. */
    Node* getNode (juce::int64 nodeId) const;

    /** The node of that type with the smallest id, or null. */
    Node* getNodeOfType (NodeType type) const;

    /** The id of the node whose link has that connection id, or -1. */
    juce::int64 getNodeId (int connectionId) const;

    /** The number of known nodes. */
    int getNumNodes() const;

    /** Calls nodeAdded on that one listener for every node, in id order. */
    void fetchNodes (INodeStateManager::Listener* listener);

    /** The datagram addresses (TCP address text with the announced discovery port) of every
        connected node, in id order. */
    juce::Array<SocketAddress> getConnectedNodeDiscoveryAddresses() const;

    /** Creates a node (or keeps the one already known under that id, which then no longer counts
        as known only from datagrams) and tells the listeners nodeAdded. */
    Node* createAndAddNode (const SocketAddress& address, juce::int64 nodeId, NodeType type, const juce::String& name);

    /** Replaces a known node's TCP address and tells the listeners nodeAddressUpdated. */
    void updateNode (const SocketAddress& address, juce::int64 nodeId);

    /** Disconnects the node, tells the listeners nodeRemoved and destroys it. */
    void removeNode (juce::int64 nodeId);

    /** Applies an announce (see the handshake in the class comment). */
    void handleAnnounceMessage (const AnnounceMessage& announce);

    /** Removes the node a goodbye names, but only when the goodbye came over the TCP link of
        that very node: anybody else's goodbye is dropped and logged. */
    void handleGoodByeMessage (const GoodByeMessage& goodbye);

    /** The TCP link with that id ended: its node becomes unconnected and stays known. */
    void connectionLost (int connectionId);

    /** Tells the listeners nodeRemoved for every node and destroys them all. */
    void reset();

    /** Kept for callers that want a consistent moment; writes nothing. */
    void logNodes();

private:
    Node* findNodeLocked (juce::int64 nodeId) const;
    void eraseNode (juce::int64 nodeId, const Node* node);
    void registerNodeHandlers (MessageClientMap& map);
    bool acceptLink (int connectionId);
    void callListeners (void (INodeStateManager::Listener::*method) (INode*), INode* node);
    void handleDatagramAnnounce (const AnnounceMessage& announce);
    void replyToDatagramAnnounce (const AnnounceMessage& announce, const juce::String& address);
    int countDatagramNodesLocked() const;
    void refuse (const juce::String& peer, const juce::String& reason, const juce::String& line);
    void timerCallback() override;

    const NodeState& localState;
    juce::CriticalSection lock;
    std::map<juce::int64, std::unique_ptr<Node>> nodes;
    juce::ListenerList<INodeStateManager::Listener> listeners;

    ConnectionAcceptedFunction connectionAcceptedFunction;
    AnnounceReplyFunction announceReplyFunction;
    ConnectFunction connectFunction;
    DisconnectFunction disconnectFunction;
    NodeRemovedFunction nodeRemovedFunction;
    RefusalLog* refusalLog = nullptr;
    int datagramNodeLifetimeMs = defaultDatagramNodeLifetimeMs;
    std::map<juce::int64, juce::uint32> lastReplyTimes; ///< node id -> time of the last datagram answer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeStateManager)
};
} // namespace corvane::network
