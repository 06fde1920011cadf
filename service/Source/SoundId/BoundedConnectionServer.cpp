#include "SoundId/BoundedConnectionServer.h"

namespace Corvane::VexaSoundId
{
BoundedConnectionServer::BoundedConnectionServer (corvane::network::ConnectionManager& m, bool onMessageThread,
                                                  int maxFrame, int maxOpen)
    : ConnectionServer (m, onMessageThread, {}, maxFrame)
    , manager (m)
    , maxConnections (maxOpen)
{
}

void BoundedConnectionServer::makeConnection (std::unique_ptr<juce::StreamingSocket> socket)
{
    // Counted and added under the list's lock, so the limit holds however fast sockets arrive.
    const juce::ScopedLock sl (manager.getConnectionLock());

    if (manager.getNumConnections() >= maxConnections)
    {
        const auto host = socket->getHostName();
        refusals.refused (host, "connection limit",
                          "Connection from " + host + " refused: " + juce::String (maxConnections) +
                              " connections are open");
        return; // the socket closes as it goes out of scope
    }

    ConnectionServer::makeConnection (std::move (socket));
}
} // namespace Corvane::VexaSoundId
