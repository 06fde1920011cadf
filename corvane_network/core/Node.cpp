/*
 * Keeps one peer's identity and link state and turns announces into listener updates. The
 * constructors fill NodeState from discovery or from an announce. update and connectionLost then
 * change that state, and each change that matters goes through notifyUpdated. connect and
 * disconnect only call the injected functions. The node becomes connected only when an announce
 * arrives over TCP, and disconnect needs the connection id stored from that announce.
 */
#include "core/Node.h"

#include "nodes/AnnounceMessage.h"

namespace corvane::network
{
Node::Node (const SocketAddress& address, juce::int64 nodeId, NodeType nodeType, const juce::String& name,
            ConnectFunction connect, DisconnectFunction disconnect)
    : tcpAddress (address)
    , connectFunction (std::move (connect))
    , disconnectFunction (std::move (disconnect))
{
    state.nodeId = nodeId;
    state.nodeType = nodeType;
    state.name = name;
    state.connected = false;
    state.lastSeenTime = juce::Time::currentTimeMillis();
}

Node::Node (const AnnounceMessage& announce, ConnectFunction connect, DisconnectFunction disconnect)
    : Node (announce.toAnnouncement(), std::move (connect), std::move (disconnect))
{
}

Node::Node (const Announcement& announcement, ConnectFunction connect, DisconnectFunction disconnect)
    : Node (announcement.tcpAddress, announcement.nodeId, announcement.nodeType, announcement.name, std::move (connect),
            std::move (disconnect))
{
    discoveryPort = announcement.discoveryPort;

    // An announce over TCP shows that the link exists, so the node starts connected with that
    // link's id.
    if (announcement.overTcp)
    {
        state.connected = true;
        connectionId = announcement.connectionId;
    }
}

Node::~Node()
{
    listeners.call ([] (INode::Listener& l) { l.nodeDestroyed(); });
}

void Node::addListener (INode::Listener* listener)
{
    listeners.add (listener);
    // The new listener hears the current state at once, and so does every listener already added.
    notifyUpdated();
}

void Node::removeListener (INode::Listener* listener)
{
    listeners.remove (listener);
}

void Node::connect()
{
    if (state.connected)
        return;

    if (connectFunction)
        connectFunction (tcpAddress);
}

void Node::disconnect()
{
    // The atomic is read once, so the test and the call use the same id even if another thread
    // changes it.
    const auto id = connectionId.load();

    if (id >= 0 && disconnectFunction)
        disconnectFunction (id);
}

bool Node::update (const Announcement& announcement)
{
    discoveryPort = announcement.discoveryPort;
    tcpAddress = announcement.tcpAddress;

    bool changed = false;

    if (announcement.nodeId != state.nodeId || announcement.nodeType != state.nodeType ||
        announcement.name != state.name)
    {
        state.nodeId = announcement.nodeId;
        state.nodeType = announcement.nodeType;
        state.name = announcement.name;
        changed = true;
    }

    state.lastSeenTime = juce::Time::currentTimeMillis();

    // Only a TCP announce while unconnected counts, and it also clears the datagram-only mark. The
    // early return means listeners hear one update even when the identity changed as well.
    if (announcement.overTcp && !state.connected)
    {
        state.connected = true;
        knownOnlyByDatagram = false;
        connectionId = announcement.connectionId;
        notifyUpdated();
        return true;
    }

    if (changed)
        notifyUpdated();

    return false;
}

void Node::connectionLost()
{
    if (!state.connected)
        return;

    state.connected = false;
    notifyUpdated();
}

void Node::updateNewConnectionSocketAddress (const SocketAddress& address)
{
    tcpAddress = address;
}

juce::String Node::toString() const
{
    return "Node Id:" + juce::String (state.nodeId) + " name: " + state.name +
           " connected: " + juce::String (state.connected ? 1 : 0);
}

void Node::notifyUpdated()
{
    // Listeners get a copy taken before the calls, so one that changes the node does not alter
    // what later listeners see.
    const auto current = state;
    listeners.call ([&current] (INode::Listener& l) { l.nodeUpdated (current); });
}
} // namespace corvane::network
