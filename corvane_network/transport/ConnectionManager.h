#pragma once

#include "transport/Connection.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace corvane::network
{
/** Owns the open TCP links of one endpoint, numbers them (42, 43, ... 2147483646, then 0, 1, ...)
    and sends to them. Every operation on the list holds the manager's recursive lock, so no link
    is destroyed while a send to it runs; a send only queues the frame on the link (no socket is
    written under the lock). Which links are accepted is kept apart under a lock of its own that
    no sender holds, so judging a received message never waits for a send. */
class ConnectionManager
{
public:
    /** The id the first connection of a manager receives. */
    static constexpr int firstConnectionId = 42;

    ConnectionManager();

    /** Destroys every connection still in the list. */
    virtual ~ConnectionManager();

    /** Called for each new connection before it joins the list (give it its dispatcher here). */
    virtual void connectionAdded (Connection* connection);

    /** Gives the connection the next id, calls connectionAdded, appends it to the list; returns
        the connection. */
    Connection* addConnection (std::unique_ptr<Connection> connection);

    /** Unlinks and destroys the connection with that id; an unknown id does nothing. */
    void removeConnection (int id);

    /** The connection with that id, or null. Valid until it is removed; use it on the thread
        that removes connections. */
    Connection* getConnection (int id) const;

    /** Whether a connection with that id exists and is accepted (its peer has announced itself
        over it). */
    bool isAccepted (int id) const;

    /** Marks the connection with that id accepted; returns false when there is none. */
    bool setAccepted (int id);

    /** Marks the connection with that id not accepted (it leaves the sends to all). */
    void clearAccepted (int id);

    /** Sends to the one connection with that id, accepted or not; false when there is none or
        the write failed. */
    bool sendMessageTo (int id, const NetworkMessage& message);

    /** Sends to every accepted connection except the one with exceptId (-1 skips none). */
    void sendMessageToAll (const NetworkMessage& message, int exceptId = -1);

    /** Detaches the whole list, then destroys its connections outside the lock. */
    void terminateAllConnections();

    /** The number of connections in the list. */
    int getNumConnections() const;

    /** The ids of the connections in the list, in order of creation. */
    juce::Array<int> getConnectionIds() const;

    /** The id the next connection will receive. */
    int getNextConnectionId() const;

    /** Sets the id the next connection will receive (tests of the wrap-around). */
    void setNextConnectionId (int id);

    /** The lock that guards the list (recursive). */
    const juce::CriticalSection& getConnectionLock() const noexcept { return lock; }

private:
    Connection* findLocked (int id) const;

    int nextConnectionId = firstConnectionId;
    juce::CriticalSection lock;
    std::vector<std::unique_ptr<Connection>> connections;
    juce::CriticalSection acceptedLock; ///< guards acceptedIds only; never held by a sender
    juce::SortedSet<int> acceptedIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionManager)
};
} // namespace corvane::network
