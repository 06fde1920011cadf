/*
 * Builds the endpoint's links from incoming and outgoing sockets and registers each one with the
 * ConnectionManager, so every link gets the server's frame cap, queue cap, keepalive and callbacks
 * through makeLink. An incoming socket reaches makeConnection, which holds the manager's lock
 * while it counts the open incoming links, refuses the socket past the limit and lets the base
 * class create, register and start the link. An outgoing socket goes through addConnectedSocket,
 * which also registers the link and starts it under that lock. incomingIds is read and changed
 * only under the manager's lock, and ids the manager no longer lists are dropped from it when it
 * is counted.
 */
#include "transport/ConnectionServer.h"

namespace corvane::network
{
ConnectionServer::ConnectionServer (ConnectionManager& m, bool onMessageThread, ApprovalCallback approval, int maxFrame,
                                    size_t maxQueued, LinkKeepalive keepaliveToUse)
    : InterprocessConnectionServer (std::move (approval))
    , manager (m)
    , callbacksOnMessageThread (onMessageThread)
    , maxFrameSize (maxFrame)
    , maxQueuedBytes (maxQueued)
    , keepalive (keepaliveToUse)
{
}

ConnectionServer::~ConnectionServer()
{
    // The listener thread calls createConnectionObject: it must end while this object lives.
    stop();
}

bool ConnectionServer::start (Connection::ConnectCallback connectCallback, Connection::LostCallback lostCallback,
                              const juce::String& bindAddress)
{
    // The callbacks are stored before listening begins, because makeLink copies them into each
    // link and the listener thread may accept a socket as soon as beginWaitingForSocket returns;
    // port 0 lets the system choose.
    onConnect = std::move (connectCallback);
    onLost = std::move (lostCallback);
    return beginWaitingForSocket (0, bindAddress);
}

std::unique_ptr<JuceInterprocessConnection> ConnectionServer::makeLink() const
{
    return std::make_unique<JuceInterprocessConnection> (onConnect, onLost, callbacksOnMessageThread, maxFrameSize,
                                                         maxQueuedBytes, keepalive);
}

JuceInterprocessConnection* ConnectionServer::createConnectionObject()
{
    // Runs under the manager's lock taken in makeConnection, which is what lets incomingIds change
    // here; the cast holds because addConnection returns the link that makeLink created.
    auto* connection = static_cast<JuceInterprocessConnection*> (manager.addConnection (makeLink()));
    incomingIds.add (connection->getId());
    return connection;
}

int ConnectionServer::countIncomingLinksLocked() const
{
    // Links that the manager no longer lists have ended: forget them.
    for (int i = incomingIds.size(); --i >= 0;)
        if (manager.getConnection (incomingIds.getUnchecked (i)) == nullptr)
            incomingIds.remove (i);

    return incomingIds.size();
}

int ConnectionServer::getNumIncomingLinks() const
{
    const juce::ScopedLock sl (manager.getConnectionLock());
    return countIncomingLinksLocked();
}

void ConnectionServer::makeConnection (std::unique_ptr<juce::StreamingSocket> socket)
{
    const juce::ScopedLock sl (manager.getConnectionLock());
    const auto limit = maxIncomingLinks.load();

    // A limit of 0 or less means no limit.
    if (limit > 0 && countIncomingLinksLocked() >= limit)
    {
        juce::Logger::writeToLog ("Connection from " + socket->getHostName() + " refused: " + juce::String (limit) +
                                  " incoming links are open");
        return; // the socket closes as it goes out of scope
    }

    InterprocessConnectionServer::makeConnection (std::move (socket));
}

Connection* ConnectionServer::connectToSocket (const juce::String& host, int port, int timeoutMs)
{
    auto socket = std::make_unique<juce::StreamingSocket>();

    // A failed connect returns before the manager is involved, so it uses up no id.
    if (!socket->connect (host, port, timeoutMs))
        return nullptr;

    return addConnectedSocket (std::move (socket));
}

Connection* ConnectionServer::addConnectedSocket (std::unique_ptr<juce::StreamingSocket> socket,
                                                  const std::function<void (Connection&)>& beforeReading)
{
    auto link = makeLink();
    link->adoptSocket (std::move (socket));

    // The keepalive setup in adoptSocket runs outside the lock; the id, beforeReading and the
    // start of reading then happen under it, so no removal or callback can come between them.
    const juce::ScopedLock sl (manager.getConnectionLock());
    auto* connection = static_cast<JuceInterprocessConnection*> (manager.addConnection (std::move (link)));

    if (beforeReading)
        beforeReading (*connection);

    connection->startReading();
    return connection;
}

Connection* ConnectionServer::connectToSocket (const SocketAddress& address, int timeoutMs)
{
    return connectToSocket (address.getAddressText(), address.port, timeoutMs);
}
} // namespace corvane::network
