#pragma once

#include "core/SocketAddress.h"
#include "transport/ConnectionManager.h"
#include "transport/InterprocessConnectionServer.h"

namespace corvane::network
{
/** The connection server of a peer endpoint: listens (with optional approval), turns accepted
    sockets into JuceInterprocessConnection links and opens outgoing links (the one way links are
    made); every link it makes gets the frame-size and queue caps and the keepalive that notices
    a silent peer, the manager's next id, passes
    the manager's connectionAdded and joins its list. An optional limit on the incoming links
    closes an accepted socket at once while that many links it accepted are still open. */
class ConnectionServer : public InterprocessConnectionServer
{
public:
    ConnectionServer (ConnectionManager& manager, bool callbacksOnMessageThread, ApprovalCallback approvalCallback = {},
                      int maxFrameSize = JuceInterprocessConnection::defaultMaxFrameSize,
                      size_t maxQueuedBytes = JuceInterprocessConnection::defaultMaxQueuedBytes,
                      LinkKeepalive keepalive = {});

    /** Stops listening before the callbacks go. */
    ~ConnectionServer() override;

    /** Keeps the callbacks for every new link and listens on an ephemeral port at bindAddress
        (empty: every interface). Returns whether listening started; the port is getBoundPort(). */
    bool start (Connection::ConnectCallback onConnect, Connection::LostCallback onLost,
                const juce::String& bindAddress = {});

    /** Opens a link to host and port within the timeout; returns it (registered with the
        manager) or null when no connection was made. */
    Connection* connectToSocket (const juce::String& host, int port, int timeoutMs);

    /** The same for a socket address. */
    Connection* connectToSocket (const SocketAddress& address, int timeoutMs);

    /** Makes an outgoing link of a socket connected elsewhere (off the caller's thread, say) and
        returns it, registered with the manager. `beforeReading` runs under the manager's lock once
        the link has its id and before it reads anything, so that what the caller files under
        that id is there before the link's first callback. */
    Connection* addConnectedSocket (std::unique_ptr<juce::StreamingSocket> socket,
                                    const std::function<void (Connection&)>& beforeReading = {});

    /** Limits how many incoming links may be open at once (0: no limit). */
    void setMaxIncomingLinks (int limit) noexcept { maxIncomingLinks = limit; }

    /** The number of open links that came in through the listener. */
    int getNumIncomingLinks() const;

protected:
    JuceInterprocessConnection* createConnectionObject() override;

    /** Creates, registers and starts the connection under the manager's lock, so that nobody
        can remove it from the list while it is being started. */
    void makeConnection (std::unique_ptr<juce::StreamingSocket> socket) override;

private:
    std::unique_ptr<JuceInterprocessConnection> makeLink() const;
    int countIncomingLinksLocked() const;

    ConnectionManager& manager;
    const bool callbacksOnMessageThread;
    const int maxFrameSize;
    const size_t maxQueuedBytes;
    const LinkKeepalive keepalive;
    std::atomic<int> maxIncomingLinks{0};
    mutable juce::SortedSet<int> incomingIds; ///< ids of links made from accepted sockets; under the manager's lock
    Connection::ConnectCallback onConnect;
    Connection::LostCallback onLost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionServer)
};
} // namespace corvane::network
