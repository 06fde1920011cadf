#pragma once

#include "core/RefusalLog.h"
#include "transport/ConnectionServer.h"

namespace Corvane::VexaSoundId
{
/** A connection server without approval that keeps at most a fixed number of its manager's
    connections open. Anyone on the network may connect without being asked about, so a socket
    beyond the limit is closed at once, before it becomes a connection. The log line of a refusal
    is limited per peer, so a host that keeps connecting cannot grow the log without bound. */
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
    corvane::network::RefusalLog refusals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundedConnectionServer)
};
} // namespace Corvane::VexaSoundId
