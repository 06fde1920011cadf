#pragma once

#include "core/IMessageDispatcher.h"
#include "core/NetworkMessage.h"
#include "core/SocketAddress.h"
#include "transport/TcpServerDispatcher.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::network
{
/** A TCP server on a pool of worker jobs: each connected socket, accepted or opened with
    connect, is served by one TcpServerDispatcher job; at most maxJobs sockets are served at a
    time, and a socket beyond that is closed at once. Messages travel with the 8-byte inner
    header alone (payload length and 27454, both big-endian), without JUCE's block header.

    The listening thread ("TcpServer Main Thread") runs the bound-port callback; the connect and
    lost callbacks run on the jobs' pool threads. A socket handed to the connect callback may be
    written with send until its lost callback has returned. */
class TcpServer : private juce::Thread
{
public:
    using SocketCallback = TcpServerDispatcher::SocketCallback;

    /** Receives the port the server listens on. */
    using PortCallback = std::function<void (int)>;

    /** How many sockets are served at a time. */
    static constexpr int maxJobs = 8;

    /** How long connect waits for the peer. */
    static constexpr int connectTimeoutMs = 1000;

    /** How long send waits for a peer that takes no more bytes before the socket is shut down. */
    static constexpr int sendTimeoutMs = 4000;

    /** How long stop waits for the jobs to end. */
    static constexpr int stopTimeoutMs = 10000;

    TcpServer();

    /** Stops listening and ends every job (see stop). */
    ~TcpServer() override;

    /** Listens on the port (0: an ephemeral one) of the bind address (empty: every interface)
        and serves what connects. A running server is stopped first. Returns whether listening
        started. The dispatcher must outlive the server. */
    bool start (const juce::String& bindAddress, int port, IMessageDispatcher& dispatcher, SocketCallback onConnect,
                SocketCallback onLost, PortCallback onBoundPort);

    /** Ends the listening thread and every job; each job runs its lost callback before stop
        returns. Not to be called from a callback of the server. */
    void stop();

    /** Opens a socket to the address within connectTimeoutMs and serves it like an accepted one.
        Returns the socket, or null when it could not connect or every job is busy. */
    juce::StreamingSocket* connect (const SocketAddress& address);

    /** Writes the inner header and the first size bytes of the message's data on a socket that
        a job serves. Returns false when the socket is not served (any more) or the write failed;
        a failed write shuts the socket down, so its job ends and reports it lost. Any thread. */
    bool send (juce::StreamingSocket* socket, const NetworkMessage& message);

    /** How many sockets are being served. */
    int getNumServedSockets() const;

private:
    void run() override;

    /** Starts a job for the socket unless every job is busy (then the socket closes). */
    juce::StreamingSocket* serve (std::unique_ptr<juce::StreamingSocket> socket);

    /** Forgets a socket whose job ends, so that send no longer writes on it. */
    void forget (juce::StreamingSocket& socket);

    bool isServed (juce::StreamingSocket* socket) const;

    // Guards the served sockets and the callbacks; a send holds it while it writes, so a job
    // cannot close its socket under a write.
    juce::CriticalSection lock;
    std::vector<juce::StreamingSocket*> servedSockets;
    IMessageDispatcher* dispatcher = nullptr;
    SocketCallback onConnect, onLost;
    PortCallback onBoundPort;

    std::unique_ptr<juce::StreamingSocket> listener;
    juce::ThreadPool pool{maxJobs};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TcpServer)
};
} // namespace corvane::network
