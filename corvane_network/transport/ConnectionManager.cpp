/*
 * Owns the connections in a vector guarded by lock, gives each one an id, and keeps the accepted
 * ids in a second set guarded by acceptedLock. Lookups and sends by id run while lock is held.
 * Removal and termination take connections out of the vector under the lock. setAccepted takes
 * lock before acceptedLock, and no shown method takes them in the other order.
 */
#include "transport/ConnectionManager.h"

namespace corvane::network
{
ConnectionManager::ConnectionManager() = default;

ConnectionManager::~ConnectionManager()
{
    terminateAllConnections();
}

// The default hook does nothing. It runs under lock after the id is set but before the connection
// joins the list.
void ConnectionManager::connectionAdded (Connection*) {}

Connection* ConnectionManager::addConnection (std::unique_ptr<Connection> connection)
{
    jassert (connection != nullptr);
    const juce::ScopedLock sl (lock);

    connection->setId (nextConnectionId);
    // The id wraps to 0 after 2147483646, so the increment cannot overflow: 2147483646 is handed
    // out and the next id is 0. Reuse after the wrap is not checked.
    nextConnectionId = nextConnectionId >= 2147483646 ? 0 : nextConnectionId + 1;

    connectionAdded (connection.get());
    connections.push_back (std::move (connection));
    return connections.back().get();
}

void ConnectionManager::removeConnection (int id)
{
    std::unique_ptr<Connection> removed;

    {
        const juce::ScopedLock sl (lock);

        for (auto it = connections.begin(); it != connections.end(); ++it)
        {
            if ((*it)->getId() == id)
            {
                // The moved-out connection lives until the method ends, so it is destroyed after
                // lock is released.
                removed = std::move (*it);
                connections.erase (it);
                break;
            }
        }
    }

    // An id that was never accepted is removed from the set without effect.
    clearAccepted (id);
}

// The caller must hold lock. With duplicate ids, the first match wins.
Connection* ConnectionManager::findLocked (int id) const
{
    for (const auto& c : connections)
        if (c->getId() == id)
            return c.get();

    return nullptr;
}

Connection* ConnectionManager::getConnection (int id) const
{
    const juce::ScopedLock sl (lock);
    return findLocked (id);
}

bool ConnectionManager::isAccepted (int id) const
{
    // This reads the id set, not the connection's own flag. setAccepted and clearAccepted update
    // both.
    const juce::ScopedLock sl (acceptedLock);
    return acceptedIds.contains (id);
}

bool ConnectionManager::setAccepted (int id)
{
    const juce::ScopedLock sl (lock);

    if (auto* c = findLocked (id))
    {
        c->setAccepted (true);
        const juce::ScopedLock al (acceptedLock);
        acceptedIds.add (id);
        return true;
    }

    return false;
}

void ConnectionManager::clearAccepted (int id)
{
    {
        const juce::ScopedLock sl (lock);

        if (auto* c = findLocked (id))
            c->setAccepted (false);
    }

    const juce::ScopedLock al (acceptedLock);
    acceptedIds.removeValue (id);
}

bool ConnectionManager::sendMessageTo (int id, const NetworkMessage& message)
{
    const juce::ScopedLock sl (lock);

    // The send runs while lock is held, so a slow send blocks every other lookup, add and removal.
    if (auto* c = findLocked (id))
        return c->sendMessage (message);

    return false;
}

void ConnectionManager::sendMessageToAll (const NetworkMessage& message, int exceptId)
{
    const juce::ScopedLock sl (lock);

    for (const auto& c : connections)
        if (c->isAccepted() && c->getId() != exceptId)
            c->sendMessage (message);
}

void ConnectionManager::terminateAllConnections()
{
    std::vector<std::unique_ptr<Connection>> detached;

    {
        const juce::ScopedLock sl (lock);
        detached.swap (connections);
    }

    {
        const juce::ScopedLock al (acceptedLock);
        acceptedIds.clear();
    }

    // Swapping the vector out lets each connection be destroyed outside both locks.
    detached.clear();
}

int ConnectionManager::getNumConnections() const
{
    const juce::ScopedLock sl (lock);
    return (int) connections.size();
}

juce::Array<int> ConnectionManager::getConnectionIds() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<int> ids;

    for (const auto& c : connections)
        ids.add (c->getId());

    return ids;
}

int ConnectionManager::getNextConnectionId() const
{
    const juce::ScopedLock sl (lock);
    return nextConnectionId;
}

// No check is made against the ids already in use.
void ConnectionManager::setNextConnectionId (int id)
{
    const juce::ScopedLock sl (lock);
    nextConnectionId = id;
}
} // namespace corvane::network
