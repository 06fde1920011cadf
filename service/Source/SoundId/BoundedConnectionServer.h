#pragma once

#include "transport/ConnectionServer.h"

namespace Corvane::VexaSoundId
{
/** A connection server without approval that keeps at most a fixed number of its manager's
    connections open. Anyone on the network may connect without being asked about, so a socket
    beyond the limit is closed at once, with a log line, before it becomes a connection. */
class BoundedConnectionServer : public corvane::network::ConnectionServer
{
public:
    BoundedConnectionServer (corvane::network::ConnectionManager& manager, bool callbacksOnMessageThread,
                             int maxFrameSize, int maxConnections);

    int getMaxConnections() const noexcept { return maxConnections; }

protected:
    void makeConnection (std::unique_ptr<juce::StreamingSocket> socket) override;

private:
    corvane::network::ConnectionManager& manager;
    const int maxConnections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundedConnectionServer)
};
} // namespace Corvane::VexaSoundId
