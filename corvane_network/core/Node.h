#pragma once

#include "core/INode.h"
#include "core/MessageClientMap.h"
#include "core/SocketAddress.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace corvane::network
{
class AnnounceMessage;

/** A known peer node: its identity, where it accepts TCP links and receives datagrams, and its
    own message map, which the network controller hands what arrives over the links it opened to
    the node.

    Created, changed and destroyed by the node-state manager under its lock, on the message
    thread; listeners are called on that thread. */
class Node : public INode
{
public:
    /** Starts opening a TCP link to an address; the link, or a log line saying that none was
        made, follows later on the message thread. */
    using ConnectFunction = std::function<void (const SocketAddress&)>;

    /** Closes the link with the given connection id. */
    using DisconnectFunction = std::function<void (int)>;

    /** What an announce tells about its sender (the announce message's fields). */
    struct Announcement
    {
        juce::int64 nodeId = 0;
        NodeType nodeType = NodeType::UnknownNode;
        juce::String name;
        SocketAddress tcpAddress; ///< sender address with the announced TCP port
        int discoveryPort = 0;    ///< announced datagram port
        bool overTcp = false;     ///< the announce came over a TCP link
        int connectionId = -1;    ///< that link's id
    };

    /** A node created from discovery or from a first announce: unconnected, last seen now. */
    Node (const SocketAddress& tcpAddress, juce::int64 nodeId, NodeType nodeType, const juce::String& name,
          ConnectFunction connectFunction, DisconnectFunction disconnectFunction);

    /** A node built straight from its announce: the announced id, type, name and datagram port,
        the sender address with the announced TCP port, last seen now; connected with the link
        the announce came over when it came over TCP, otherwise unconnected. */
    Node (const AnnounceMessage& announce, ConnectFunction connectFunction, DisconnectFunction disconnectFunction);

    /** Tells the listeners nodeDestroyed. */
    ~Node() override;

    void addListener (INode::Listener* listener) override;
    void removeListener (INode::Listener* listener) override;

    /** Starts opening a link to the node's TCP address unless connected (the controller routes
        what arrives over it to this node's map, and logs "Failed connection to: " when no link
        was made). The node becomes connected only when its announce arrives over the link. */
    void connect() override;

    /** Closes the link that carried the node's announce (nothing when there is none). */
    void disconnect() override;

    MessageClientMap& getMessageMap() override { return messageMap; }
    int getConnectionId() const override { return connectionId.load(); }
    juce::String getName() const override { return state.name; }
    juce::String getAddress() const override { return tcpAddress.getAddressText(); }
    int getDiscoveryPort() const override { return discoveryPort; }
    juce::int64 getNodeId() const override { return state.nodeId; }

    /** Applies an announce from the node: takes its ports and address; takes its id, type and
        name when they differ; when it came over TCP and the node is not connected, connects the
        node with that link. Listeners hear nodeUpdated when the node became connected or its
        identity changed. Returns whether the node became connected. */
    bool update (const Announcement& announcement);

    /** The node's link ended: when connected, clears it and tells the listeners. */
    void connectionLost();

    /** Replaces the address where the node accepts TCP links. */
    void updateNewConnectionSocketAddress (const SocketAddress& address);

    /** The address where the node accepts TCP links. */
    const SocketAddress& getTcpAddress() const noexcept { return tcpAddress; }

    /** Whether the node is known only from datagram announces (never connected over TCP). */
    bool isKnownOnlyByDatagram() const noexcept { return knownOnlyByDatagram; }

    /** Marks the node as known only from datagram announces until it connects over TCP. */
    void setKnownOnlyByDatagram (bool onlyByDatagram) noexcept { knownOnlyByDatagram = onlyByDatagram; }

    NodeType getNodeType() const noexcept { return state.nodeType; }
    bool isConnected() const noexcept { return state.connected; }
    juce::int64 getLastSeenTime() const noexcept { return state.lastSeenTime; }

    /** A copy of the node's state. */
    NodeState getState() const { return state; }

    /** "Node Id:" + id + " name: " + name + " connected: " + 1 or 0. */
    juce::String toString() const;

private:
    Node (const Announcement& announcement, ConnectFunction connectFunction, DisconnectFunction disconnectFunction);

    void notifyUpdated();

    MessageClientMap messageMap;
    NodeState state;
    std::atomic<int> connectionId{-1}; ///< read by senders on other threads
    bool knownOnlyByDatagram = false;
    int discoveryPort = 0;
    SocketAddress tcpAddress;
    ConnectFunction connectFunction;
    DisconnectFunction disconnectFunction;
    juce::ListenerList<INode::Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
};
} // namespace corvane::network
