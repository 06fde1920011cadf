#pragma once

#include "transport/Connection.h"
#include "transport/LinkKeepalive.h"
#include "transport/LinkWriter.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace corvane::network
{
/** A peer TCP link over a juce::StreamingSocket with its own reading thread, framed as JUCE's
    inter-process blocks (magic 27454) with the inner 8-byte header (see PeerFrame).

    Callbacks (connection made, message received, connection lost) run on the message thread
    when callbacksOnMessageThread is set, otherwise on the reading thread. A block with a bad
    magic or longer than the frame-size cap ends the link as lost, so nobody keeps a dead link.
    Sends only queue their frame for the link's own writer thread (see LinkWriter), so a peer
    that stops reading holds up nobody: when its queue would pass maxQueuedBytes, or it takes no
    byte for writeStallTimeoutMs, the link is shut down and reported lost. Its socket probes a
    silent peer (see LinkKeepalive), so a peer that vanished without closing the link is reported
    lost too, with a log line saying that it stopped answering and how long nothing was heard;
    one that still answers but has taken nothing sent to it for the keepalive's deadline (fewer
    bytes wait for it than would stall the writer) is ended by the system, and the line says so.
    The reading thread sleeps until the socket is ready: closing the link shuts the socket down,
    which wakes it.
    A link closed from this side (close, destructor) reports no loss and delivers nothing more,
    not even the blocks it had read before the close and that still wait for the message thread. */
class JuceInterprocessConnection : public Connection
{
public:
    static constexpr int magicNumber = 27454;

    /** Initial size of the reusable receive buffer. */
    static constexpr size_t initialReceiveBufferSize = 400000;

    /** How long a send waits for a peer that takes no more bytes before the link is closed. */
    static constexpr int writeStallTimeoutMs = 4000;

    /** How many received bytes may wait for the message thread before the link reads no further
        (TCP then holds the peer back), so a peer that floods the link cannot fill the memory. */
    static constexpr size_t maxBytesAwaitingDelivery = 16 * 1024 * 1024;

    /** What one block waiting for the message thread is counted as beyond its own bytes. */
    static constexpr size_t queuedBlockOverhead = 256;

    /** Default cap on a received block: well above the 1,000,000-byte TCP send buffer. */
    static constexpr int defaultMaxFrameSize = 4 * 1024 * 1024;

    /** Default cap on the bytes waiting in the outgoing queue. */
    static constexpr size_t defaultMaxQueuedBytes = 16 * 1024 * 1024;

    /** How long closing waits for frames already queued (a goodbye) to be written. */
    static constexpr int closeFlushTimeoutMs = 200;

    JuceInterprocessConnection (ConnectCallback onConnect, LostCallback onLost, bool callbacksOnMessageThread,
                                int maxFrameSize = defaultMaxFrameSize, size_t maxQueuedBytes = defaultMaxQueuedBytes,
                                LinkKeepalive keepalive = {});

    /** Closes the socket and waits for the reading thread; no loss is reported. */
    ~JuceInterprocessConnection() override;

    /** Connects to host and port within the timeout and starts reading; false on failure. */
    bool connectToSocket (const juce::String& host, int port, int timeoutMs);

    /** Connects the socket without starting to read (call startReading next); false on failure. */
    bool openSocket (const juce::String& host, int port, int timeoutMs);

    /** Takes an accepted or connected socket and sets its keepalive (call startReading next). */
    void adoptSocket (std::unique_ptr<juce::StreamingSocket> socket);

    /** Starts the writer, reports the connection made and starts the reading thread. */
    void startReading();

    /** Whether the socket is connected. */
    bool isConnected() const;

    /** Queues the message's frame for the writer; false when the link is closed or its queue
        is over the cap (which closes the link). Never waits for the peer. Any thread. */
    bool sendMessage (const NetworkMessage& message) override;
    void close() override;
    juce::String getHostName() const override;

    /** Current capacity of the reusable receive buffer. */
    size_t getReceiveBufferSize() const noexcept { return receiveMessage.data.size(); }

    /** The socket's handle, or -1 before it has one. */
    int getSocketHandle() const noexcept { return socket != nullptr ? socket->getRawSocketHandle() : -1; }

    /** The cap on a received block's length. */
    int getMaxFrameSize() const noexcept { return maxFrameSize; }

    /** Bytes queued for the peer and not yet written. */
    size_t getQueuedBytes() const { return writer.getQueuedBytes(); }

    /** Received bytes handed to the message thread and not yet delivered there (each block
        counted with queuedBlockOverhead). */
    size_t getBytesAwaitingDelivery() const noexcept;

    /** How often the reading thread has woken from waiting (for the socket, or for the message
        thread to take what was read), so it can be seen that an idle link's thread sleeps. */
    int getReadingWakeUps() const noexcept { return readingWakeUps.load(); }

protected:
    /** Runs the connect callback and notes the link's id and peer in the receive record. */
    virtual void connectionMade();

    /** Runs the lost callback with the link's id. */
    virtual void connectionLost();

    /** Hands one received block (inner header and payload) to the dispatcher. */
    virtual void messageReceived (const juce::MemoryBlock& block);

private:
    class ReadingThread;
    struct SafeAction;

    void deliverConnectionMade();
    void deliverMessage (juce::MemoryBlock block);
    void deliverConnectionLost();
    void writingEnded (LinkWriter::Failure failure);
    void logPeerLetGo() const;
    void closeSocket();

    const bool callbacksOnMessageThread;
    const int maxFrameSize;
    const LinkKeepalive keepalive;
    bool probesSilentPeer = false; ///< the keepalive options are set on the socket
    NetworkMessage receiveMessage;
    std::unique_ptr<juce::StreamingSocket> socket;
    juce::String hostName;
    LinkWriter writer;
    std::atomic<bool> closedLocally{false};
    std::atomic<int> readingWakeUps{0};
    std::shared_ptr<SafeAction> safeAction;
    std::unique_ptr<ReadingThread> readingThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceInterprocessConnection)
};
} // namespace corvane::network
