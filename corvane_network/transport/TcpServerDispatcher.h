#pragma once

#include "core/IMessageDispatcher.h"
#include "core/NetworkMessage.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace corvane::network
{
/** A worker job of TcpServer that serves one socket: runs the connect callback, then reads
    messages framed by the 8-byte inner header alone (payload length and 27454, both big-endian)
    and hands each payload to the dispatcher, until the peer goes, the framing breaks or the job
    is asked to stop. On destruction it runs the lost callback and closes the socket.

    Each payload reaches the dispatcher with the peer's address and transport 1; its connection
    id is -1, because these sockets are no Connection of a ConnectionManager.

    The callbacks run on the job's pool thread. */
class TcpServerDispatcher : public juce::ThreadPoolJob, private juce::Thread::Listener
{
public:
    /** Run with the socket when the job starts serving it, and when it ends. */
    using SocketCallback = std::function<void (juce::StreamingSocket&)>;

    /** The largest payload a message may carry: the size of the job's receive buffer. */
    static constexpr size_t bufferSize = 65535;

    /** How long the job waits for data before it looks again whether it should stop. */
    static constexpr int readyWaitMs = 100;

    /** Takes a connected socket; dispatcher may be null (payloads are then dropped). */
    TcpServerDispatcher (std::unique_ptr<juce::StreamingSocket> socket, IMessageDispatcher* dispatcher,
                         SocketCallback onConnect, SocketCallback onLost);

    /** Runs the lost callback and closes the socket. */
    ~TcpServerDispatcher() override;

    JobStatus runJob() override;

private:
    /** Reads one inner header and what it announces; false when the job must stop. */
    bool readNextMessage();

    bool readExactly (void* destination, int numBytes);

    /** A request to stop shuts the socket down, so that a read waiting inside a message ends. */
    void exitSignalSent() override;

    std::unique_ptr<juce::StreamingSocket> socket;
    IMessageDispatcher* const dispatcher;
    SocketCallback onConnect, onLost;
    NetworkMessage receiveMessage{bufferSize};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TcpServerDispatcher)
};
} // namespace corvane::network
