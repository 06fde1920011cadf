#pragma once

#include "core/MessageClientMap.h"
#include "core/NodeState.h"

#include <juce_core/juce_core.h>

namespace corvane::network
{
/** A known peer node, as every component outside the node-state manager sees it. */
class INode
{
public:
    /** Receives the changes of one node, on the thread that changes it (the message thread). */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The node's state changed (or the listener was just added). */
        virtual void nodeUpdated (const NodeState& state) = 0;

        /** The node is being destroyed. */
        virtual void nodeDestroyed() {}
    };

    virtual ~INode() = default;

    /** Adds the listener (once) and sends the node's state to every listener. */
    virtual void addListener (Listener* listener) = 0;

    /** Removes the listener. */
    virtual void removeListener (Listener* listener) = 0;

    /** Opens a TCP link to the node unless it is connected. */
    virtual void connect() = 0;

    /** Closes the node's TCP link, if any. */
    virtual void disconnect() = 0;

    /** The node's own message map: handlers of what arrives over the link to this node. */
    virtual MessageClientMap& getMessageMap() = 0;

    /** Id of the TCP link that carried the node's announce; -1 before. */
    virtual int getConnectionId() const = 0;

    /** The node's name. */
    virtual juce::String getName() const = 0;

    /** IPv4 text of the node's TCP address. */
    virtual juce::String getAddress() const = 0;

    /** The port on which the node receives datagrams; 0 before its first announce. */
    virtual int getDiscoveryPort() const = 0;

    /** The node's id. */
    virtual juce::int64 getNodeId() const = 0;
};
} // namespace corvane::network
