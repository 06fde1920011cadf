#pragma once

#include "core/INode.h"

namespace corvane::network
{
/** The table of known peer nodes, as components that follow peers see it. */
class INodeStateManager
{
public:
    /** Hears about nodes; called on the message thread with the manager's lock held, so it may
        call back into the manager. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A node became known (zeroconf report or first announce). */
        virtual void nodeAdded (INode*) {}

        /** A node is about to be removed (goodbye, zeroconf removal, controller stop). */
        virtual void nodeRemoved (INode*) {}

        /** A known node's TCP address changed. */
        virtual void nodeAddressUpdated (INode*) {}

        /** A node's announce arrived over a TCP link: the link is accepted. */
        virtual void nodeConnected (INode*) {}

        /** The TCP link of a node ended; the node stays known. */
        virtual void nodeConnectionLost (INode*) {}
    };

    virtual ~INodeStateManager() = default;

    /** Adds the listener unless present; it hears nothing about nodes already known. */
    virtual void addListener (Listener* listener) = 0;

    /** Removes the listener. */
    virtual void removeListener (Listener* listener) = 0;
};
} // namespace corvane::network
