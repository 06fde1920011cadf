/*
 * Serves one TCP peer socket as a pool job: runJob runs the connect callback, then waits on the
 * socket in slices of readyWaitMs so that a stop request is seen, and reads each inner-header
 * frame into one reused NetworkMessage before handing it to the dispatcher. A stop request reaches
 * exitSignalSent through the thread listener, which shuts the socket down to end a blocking read.
 * The destructor runs the lost callback while the socket is still open, then closes it.
 */
#include "transport/TcpServerDispatcher.h"

#include "transport/PeerFrame.h"

#include <sys/socket.h>

namespace corvane::network
{
TcpServerDispatcher::TcpServerDispatcher (std::unique_ptr<juce::StreamingSocket> s, IMessageDispatcher* d,
                                          SocketCallback connectCallback, SocketCallback lostCallback)
    : juce::ThreadPoolJob ("TcpServerDispatcher")
    , socket (std::move (s))
    , dispatcher (d)
    , onConnect (std::move (connectCallback))
    , onLost (std::move (lostCallback))
{
    jassert (socket != nullptr);
    receiveMessage.peerAddress = socket->getHostName();
    receiveMessage.transport = 1;
    // Registering as listener lets exitSignalSent run when the pool asks the job to stop.
    addListener (this);
}

TcpServerDispatcher::~TcpServerDispatcher()
{
    removeListener (this);

    // The lost callback gets the socket before close, so it can still read its handle and host
    // name.
    if (onLost)
        onLost (*socket);

    socket->close();
}

juce::ThreadPoolJob::JobStatus TcpServerDispatcher::runJob()
{
    if (onConnect)
        onConnect (*socket);

    while (!shouldExit())
    {
        // A negative result is a socket error and ends the job; zero is a timeout, after which
        // shouldExit is checked again.
        const auto ready = socket->waitUntilReady (true, readyWaitMs);

        if (ready < 0)
            break;

        if (ready > 0 && !readNextMessage())
            break;
    }

    return jobHasFinished;
}

bool TcpServerDispatcher::readNextMessage()
{
    std::uint8_t header[PeerFrame::innerHeaderSize];

    if (!readExactly (header, (int) sizeof (header)))
        return false;

    const auto length = (std::int32_t) juce::ByteOrder::bigEndianInt (header);

    if (juce::ByteOrder::bigEndianInt (header + 4) != PeerFrame::magic)
    {
        juce::Logger::writeToLog ("TcpServerDispatcher: closing the connection from " + receiveMessage.peerAddress +
                                  ": invalid message header");
        return false;
    }

    // A header that announces nothing carries no payload: go on with the next header.
    if (length <= 0)
        return true;

    if ((size_t) length > bufferSize)
    {
        juce::Logger::writeToLog ("TcpServerDispatcher: closing the connection from " + receiveMessage.peerAddress +
                                  ": a message of " + juce::String (length) + " bytes exceeds the buffer");
        return false;
    }

    if (!readExactly (receiveMessage.data.data(), length))
        return false;

    if (dispatcher != nullptr)
    {
        // size is set only for the dispatch and reset after it, because the same buffer takes the
        // next message.
        receiveMessage.size = (std::uint32_t) length;
        dispatcher->dispatch (receiveMessage);
        receiveMessage.size = 0;
    }

    return true;
}

bool TcpServerDispatcher::readExactly (void* destination, int numBytes)
{
    // A blocking read: a peer that stalls inside a message holds only this job, and a request
    // to stop shuts the socket down, which ends the read.
    return socket->read (destination, numBytes, true) == numBytes;
}

void TcpServerDispatcher::exitSignalSent()
{
    ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);
}
} // namespace corvane::network
