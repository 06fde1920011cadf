#include "transport/JuceInterprocessConnection.h"

#include "transport/PeerFrame.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace corvane::network
{
/** Lets callbacks posted to the message thread find out whether their connection still lives. */
struct JuceInterprocessConnection::SafeAction
{
    juce::CriticalSection lock;
    JuceInterprocessConnection* owner = nullptr;
    std::atomic<size_t> bytesAwaitingDelivery{0};

    /** Whether the connection still lives; on the thread that destroys connections. */
    bool isAlive()
    {
        const juce::ScopedLock sl (lock);
        return owner != nullptr;
    }

    template <typename Fn> void callIfAlive (Fn&& fn)
    {
        const juce::ScopedLock sl (lock);

        if (owner != nullptr)
            fn (*owner);
    }
};

/** Reads blocks from the socket until it fails, the framing breaks or the link is closed. */
class JuceInterprocessConnection::ReadingThread final : public juce::Thread
{
public:
    ReadingThread (JuceInterprocessConnection& c, juce::StreamingSocket& s)
        : juce::Thread ("JUCE IPC")
        , connection (c)
        , socket (s)
    {
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            if (!waitForDelivery())
                break;

            std::uint8_t header[PeerFrame::blockHeaderSize];

            if (!readExactly (header, sizeof (header)))
                break;

            std::int32_t blockLength = 0;
            const auto check = PeerFrame::checkBlockHeader (header, connection.maxFrameSize, blockLength);

            if (check == PeerFrame::HeaderCheck::ignore)
                continue;

            if (check == PeerFrame::HeaderCheck::invalid)
            {
                juce::Logger::writeToLog ("Closing connection " + juce::String (connection.getId()) + " to " +
                                          connection.getHostName() + ": invalid frame header");
                break;
            }

            juce::MemoryBlock block;

            if (!readBlock (block, (size_t) blockLength))
                break;

            connection.deliverMessage (std::move (block));
        }

        if (!threadShouldExit() && !connection.closedLocally)
        {
            if (LinkKeepalive::isUnansweredPeerError (socketError))
                connection.logPeerLetGo();

            connection.deliverConnectionLost();
        }
    }

private:
    // While the message thread has not yet taken enough of what was read, reads no further. Each
    // delivery on the message thread, and a request to stop, wakes the thread.
    bool waitForDelivery()
    {
        while (connection.getBytesAwaitingDelivery() >= maxBytesAwaitingDelivery)
        {
            if (threadShouldExit())
                return false;

            wait (-1);
            ++connection.readingWakeUps;
        }

        return true;
    }

    // Reads exactly numBytes, sleeping until the socket is ready with no time limit: every way of
    // ending the link from this side shuts the socket down first (closeSocket), which makes it
    // ready at once, so the thread wakes only when something happened. A socket error is kept in
    // socketError: a ready socket is read rather than asked for its error, so the read reports
    // why the link ended.
    bool readExactly (void* destination, size_t numBytes)
    {
        auto* dest = static_cast<char*> (destination);
        size_t done = 0;

        while (done < numBytes)
        {
            if (threadShouldExit())
                return false;

            pollfd pfd{socket.getRawSocketHandle(), POLLIN, 0};

            // A socket without a descriptor would never be ready, and nothing could wake it.
            if (pfd.fd < 0)
                return false;

            const auto ready = ::poll (&pfd, 1, -1);
            ++connection.readingWakeUps;

            if (ready < 0 && errno != EINTR)
                return false;

            if (ready <= 0)
                continue;

            const auto got = ::recv (pfd.fd, dest + done, numBytes - done, MSG_DONTWAIT);

            if (got == 0)
                return false;

            if (got < 0)
            {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;

                socketError = errno;
                return false;
            }

            done += (size_t) got;
        }

        return true;
    }

    // Grows the block as data arrives, so a declared length costs memory only once it is sent
    // (at most twice what has come). Each growth copies the block, so it at least doubles it:
    // growing by one chunk at a time made a 4 MB block cost some 130 MB of copying.
    bool readBlock (juce::MemoryBlock& block, size_t numBytes)
    {
        constexpr size_t chunk = 65536;
        size_t done = 0;

        while (done < numBytes)
        {
            const auto step = juce::jmin (chunk, numBytes - done);

            if (block.getSize() < done + step)
                block.setSize (juce::jmin (numBytes, juce::jmax (done + step, 2 * block.getSize())));

            if (!readExactly (static_cast<char*> (block.getData()) + done, step))
                return false;

            done += step;
        }

        return true;
    }

    JuceInterprocessConnection& connection;
    juce::StreamingSocket& socket;
    int socketError = 0;
};

JuceInterprocessConnection::JuceInterprocessConnection (ConnectCallback connectCallback, LostCallback lostCallback,
                                                        bool onMessageThread, int maxFrame, size_t maxQueued,
                                                        LinkKeepalive keepaliveToUse)
    : Connection (std::move (connectCallback), std::move (lostCallback))
    , callbacksOnMessageThread (onMessageThread)
    , maxFrameSize (maxFrame)
    , keepalive (keepaliveToUse)
    , receiveMessage (initialReceiveBufferSize)
    , writer (maxQueued, writeStallTimeoutMs, [this] (LinkWriter::Failure failure) { writingEnded (failure); })
    , safeAction (std::make_shared<SafeAction>())
{
    receiveMessage.transport = 1;
    safeAction->owner = this;
}

JuceInterprocessConnection::~JuceInterprocessConnection()
{
    {
        const juce::ScopedLock sl (safeAction->lock);
        safeAction->owner = nullptr;
    }

    closedLocally = true;
    writer.finish (closeFlushTimeoutMs);
    closeSocket();
    writer.stop();

    if (readingThread != nullptr)
    {
        // A callback on the reading thread must not destroy its own connection.
        jassert (juce::Thread::getCurrentThread() != readingThread.get());
        readingThread->stopThread (-1);
    }

    if (socket != nullptr)
        socket->close();
}

bool JuceInterprocessConnection::connectToSocket (const juce::String& host, int port, int timeoutMs)
{
    if (!openSocket (host, port, timeoutMs))
        return false;

    startReading();
    return true;
}

bool JuceInterprocessConnection::openSocket (const juce::String& host, int port, int timeoutMs)
{
    auto newSocket = std::make_unique<juce::StreamingSocket>();

    if (!newSocket->connect (host, port, timeoutMs))
        return false;

    adoptSocket (std::move (newSocket));
    return true;
}

void JuceInterprocessConnection::adoptSocket (std::unique_ptr<juce::StreamingSocket> newSocket)
{
    // The socket is set once, before reading starts, and kept until destruction; closing it
    // from another thread is safe and unblocks a reader or a writer.
    jassert (readingThread == nullptr && socket == nullptr);
    hostName = newSocket != nullptr ? newSocket->getHostName() : juce::String();
    socket = std::move (newSocket);

    if (socket == nullptr || socket->getRawSocketHandle() < 0)
        return;

    if (const auto failure = keepalive.applyTo (socket->getRawSocketHandle()); failure.isNotEmpty())
        juce::Logger::writeToLog ("The link to " + hostName + " cannot probe a silent peer (" + failure +
                                  "): it ends only when the peer closes it or a send fails");
    else
        probesSilentPeer = true;
}

void JuceInterprocessConnection::startReading()
{
    if (socket == nullptr || readingThread != nullptr)
        return;

    // The writer watches for answers to what it wrote only where the system probes a silent
    // peer: without probes, an idle live peer's last answer may be older than the deadline.
    writer.start (socket->getRawSocketHandle(), probesSilentPeer ? keepalive.getDeadlineSeconds() * 1000 : 0);
    deliverConnectionMade();
    readingThread = std::make_unique<ReadingThread> (*this, *socket);
    readingThread->startThread();
}

bool JuceInterprocessConnection::isConnected() const
{
    return socket != nullptr && socket->isConnected();
}

bool JuceInterprocessConnection::sendMessage (const NetworkMessage& message)
{
    return writer.enqueue (PeerFrame::encode (message));
}

void JuceInterprocessConnection::writingEnded (LinkWriter::Failure failure)
{
    if (closedLocally)
        return;

    if (failure == LinkWriter::Failure::unanswered)
        logPeerLetGo();
    else if (failure != LinkWriter::Failure::failed)
        juce::Logger::writeToLog ("Closing connection " + juce::String (getId()) + " to " + hostName +
                                  ": the peer does not take what is sent");

    // The stream may now end inside a block, so the link cannot go on: shut it down and let the
    // reading thread report it lost.
    closeSocket();
}

void JuceInterprocessConnection::logPeerLetGo() const
{
    // How long the link really waited, up to now that its end is taken.
    const auto silentMs = LinkKeepalive::getMillisecondsSinceHeard (getSocketHandle());
    const auto deadlineSeconds = keepalive.getDeadlineSeconds();
    const auto prefix = "Connection " + juce::String (getId()) + " to " + hostName + " ended: ";

    // A peer that vanished was last heard a whole deadline ago. One heard from since then still
    // answers, yet the system ended its link: it took nothing sent to it for the deadline (its
    // window stayed closed while the system probed it), as a program that was stopped or reads
    // nothing does.
    if (silentMs >= 0 && silentMs < deadlineSeconds * 1000)
    {
        juce::Logger::writeToLog (prefix + "the peer took nothing sent to it for " + juce::String (deadlineSeconds) +
                                  " s");
        return;
    }

    const auto waited =
        silentMs >= 0 ? ", nothing heard from it for " + juce::String (silentMs / 1000.0, 1) + " s" : juce::String();
    juce::Logger::writeToLog (prefix + "the peer stopped answering" + waited);
}

void JuceInterprocessConnection::close()
{
    closedLocally = true;
    writer.finish (closeFlushTimeoutMs);
    closeSocket();
}

void JuceInterprocessConnection::closeSocket()
{
    // Shut the socket down rather than closing it: that ends the peer's stream and wakes the
    // reading thread and any blocked writer, while the descriptor stays ours until the reading
    // thread has finished (closing it under the thread could hand its number to another socket).
    if (socket != nullptr && socket->getRawSocketHandle() >= 0)
        ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);
}

juce::String JuceInterprocessConnection::getHostName() const
{
    return hostName;
}

void JuceInterprocessConnection::connectionMade()
{
    if (onConnect)
        onConnect (*this);

    receiveMessage.connectionId = getId();
    receiveMessage.peerAddress = getHostName();
}

void JuceInterprocessConnection::connectionLost()
{
    if (onLost)
        onLost (getId());
}

void JuceInterprocessConnection::messageReceived (const juce::MemoryBlock& block)
{
    // What the link read before this side closed it may still wait for the message thread. The
    // link's end has been handled by then (its node told, the link no longer accepted), so none
    // of it may reach a handler: an announce would hold a node on a link that is gone.
    if (closedLocally)
        return;

    const auto blockSize = block.getSize();

    if (blockSize > receiveMessage.data.size())
    {
        receiveMessage.data.resize (blockSize, 0);
        juce::Logger::writeToLog ("Message buffer size increased to: " + juce::String ((juce::int64) blockSize));
    }

    auto* target = getDispatcher();

    if (target == nullptr || blockSize < PeerFrame::innerHeaderSize)
        return;

    const auto payloadSize = blockSize - PeerFrame::innerHeaderSize;
    std::memcpy (receiveMessage.data.data(), static_cast<const char*> (block.getData()) + PeerFrame::innerHeaderSize,
                 payloadSize);
    receiveMessage.size = (std::uint32_t) payloadSize;
    receiveMessage.connectionId = getId();
    receiveMessage.transport = 1;

    if (receiveMessage.peerAddress.isEmpty())
        receiveMessage.peerAddress = getHostName();

    // A handler may stop its controller, end every link or remove this one: then this object is
    // gone when dispatch returns, and nothing of it may be touched.
    const auto action = safeAction;
    target->dispatch (receiveMessage);

    if (action->isAlive())
        receiveMessage.size = 0;
}

void JuceInterprocessConnection::deliverConnectionMade()
{
    if (!callbacksOnMessageThread)
    {
        connectionMade();
        return;
    }

    juce::MessageManager::callAsync ([action = safeAction]
                                     { action->callIfAlive ([] (auto& c) { c.connectionMade(); }); });
}

void JuceInterprocessConnection::deliverMessage (juce::MemoryBlock block)
{
    if (!callbacksOnMessageThread)
    {
        messageReceived (block);
        return;
    }

    // Each waiting block also costs a message-queue entry: count that too, so a flood of tiny
    // blocks is held back as well.
    const auto cost = block.getSize() + queuedBlockOverhead;
    safeAction->bytesAwaitingDelivery += cost;

    const auto posted = juce::MessageManager::callAsync (
        [action = safeAction, b = std::move (block), cost]
        {
            action->callIfAlive ([&b] (auto& c) { c.messageReceived (b); });
            const auto before = action->bytesAwaitingDelivery.fetch_sub (cost);

            // The reading thread, held back by the cap, waits for this.
            if (before >= maxBytesAwaitingDelivery && before - cost < maxBytesAwaitingDelivery)
                action->callIfAlive ([] (auto& c) { c.readingThread->notify(); });
        });

    if (!posted)
        safeAction->bytesAwaitingDelivery -= cost;
}

size_t JuceInterprocessConnection::getBytesAwaitingDelivery() const noexcept
{
    return safeAction->bytesAwaitingDelivery.load();
}

void JuceInterprocessConnection::deliverConnectionLost()
{
    if (!callbacksOnMessageThread)
    {
        connectionLost();
        return;
    }

    juce::MessageManager::callAsync (
        [action = safeAction]
        {
            action->callIfAlive (
                [] (auto& c)
                {
                    if (!c.closedLocally)
                        c.connectionLost();
                });
        });
}
} // namespace corvane::network
