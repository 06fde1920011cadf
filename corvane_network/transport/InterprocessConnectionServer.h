#pragma once

#include "core/PollWaker.h"
#include "transport/JuceInterprocessConnection.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::network
{
/** The TCP listener of a peer endpoint, with optional approval of incoming sockets.

    Without an approval callback every accepted socket becomes a connection at once, on the
    listener thread. With one, each socket waits in a pending list and the callback decides on
    the message thread: accept, reject, or pending until the application calls
    approveConnection(host, accept). While one socket from a host waits for that decision,
    further sockets from the host join it without a new question, and the decision covers all of
    them (each still has to pass the readiness test). A pending socket is closed after 5
    minutes; at most 4 sockets per host and 32 in all may be pending, further ones are closed
    at once. */
class InterprocessConnectionServer : private juce::Thread, private juce::AsyncUpdater, private juce::Timer
{
public:
    /** The approval callback's answer. */
    enum CONNECTION_REQUEST_OUTCOME
    {
        REJECT = 0,
        ACCEPT = 1,
        PENDING = 2
    };

    /** Decides about an incoming socket; called on the message thread. */
    using ApprovalCallback = std::function<CONNECTION_REQUEST_OUTCOME (juce::StreamingSocket*)>;

    static constexpr int maxPendingPerHost = 4;
    static constexpr int maxPendingInAll = 32;
    static constexpr int defaultPendingTimeoutMs = 5 * 60 * 1000;

    /** Creates the listener; an empty callback accepts every socket. Nothing is opened. */
    explicit InterprocessConnectionServer (ApprovalCallback approvalCallback = {});

    /** Stops listening, then closes every pending socket. */
    ~InterprocessConnectionServer() override;

    /** Stops a running listener, listens on the port (0: the system chooses) and address (empty:
        every interface) and starts the listener thread; returns whether listening started. */
    bool beginWaitingForSocket (int port, const juce::String& bindAddress = {});

    /** The listening port, or -1 when not listening. */
    int getBoundPort() const;

    /** Ends the listener thread and closes the listening socket; pending sockets stay. */
    void stop();

    /** The application's decision about the sockets from host that wait for it. Each socket is
        given up to 100 ms to be writable and 100 ms to be readable; it becomes a connection
        only when accepted and both tests pass, else it is closed. A host without waiting
        sockets is ignored. Blocks for up to 200 ms per socket; message thread. */
    void approveConnection (const juce::String& host, bool accept);

    /** The number of sockets waiting for a decision or a connection. */
    int getNumPendingSockets() const;

    /** How long a socket may wait for a decision before it is closed (tests shorten it). */
    void setPendingSocketTimeout (int milliseconds);

protected:
    /** Creates and registers a connection for an accepted socket, or returns null. */
    virtual JuceInterprocessConnection* createConnectionObject() = 0;

    /** Turns an accepted socket into a connection: creates it, hands it the socket and starts
        its reading. */
    virtual void makeConnection (std::unique_ptr<juce::StreamingSocket> socket);

private:
    enum class PendingState
    {
        unseen,   ///< not yet shown to the approval callback
        asking,   ///< the approval callback is deciding
        awaiting, ///< waits for approveConnection
        approved, ///< becomes a connection on the next update
        rejected  ///< is closed on the next update
    };

    struct PendingSocket
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        juce::String host;
        juce::uint32 arrivalTime = 0;
        PendingState state = PendingState::unseen;
    };

    void run() override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    void handleIncomingSocket (std::unique_ptr<juce::StreamingSocket> socket);
    void askAboutNewSockets();
    void actOnDecisions();
    bool isHostAwaitingDecision (const juce::String& host) const;
    static bool passesReadinessTest (juce::StreamingSocket& socket);

    ApprovalCallback approvalCallback;
    std::unique_ptr<juce::StreamingSocket> listener;
    PollWaker waker; ///< ends the listener thread's wait on stop
    std::vector<PendingSocket> pendingSockets;
    juce::CriticalSection lock;
    int pendingTimeoutMs = defaultPendingTimeoutMs;
    bool updating = false;

    /** The wait between checks for the end when no event descriptor could be made. */
    static constexpr int fallbackSliceMs = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterprocessConnectionServer)
};
} // namespace corvane::network
