#include "transport/TcpServer.h"

#include "transport/LinkKeepalive.h"
#include "transport/PeerFrame.h"
#include "transport/SocketWriter.h"

#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>

namespace corvane::network
{
namespace
{
/** The peer's port of a connected socket (JUCE gives an accepted socket the listener's port). */
int peerPortOf (const juce::StreamingSocket& socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof (address);

    if (::getpeername (socket.getRawSocketHandle(), reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return 0;

    return ntohs (address.sin_port);
}

} // namespace

TcpServer::TcpServer()
    : juce::Thread ("TcpServer Main Thread")
{
}

TcpServer::~TcpServer()
{
    stop();
}

bool TcpServer::start (const juce::String& bindAddress, int port, IMessageDispatcher& messageDispatcher,
                       SocketCallback connectCallback, SocketCallback lostCallback, PortCallback portCallback)
{
    stop();

    auto socket = std::make_unique<juce::StreamingSocket>();

    if (!socket->createListener (port, bindAddress))
    {
        juce::Logger::writeToLog ("TcpServer: cannot listen on " + bindAddress + ":" + juce::String (port));
        return false;
    }

    {
        const juce::ScopedLock sl (lock);
        dispatcher = &messageDispatcher;
        onConnect = std::move (connectCallback);
        onLost = std::move (lostCallback);
        onBoundPort = std::move (portCallback);
    }

    listener = std::move (socket);
    startThread();
    return true;
}

void TcpServer::stop()
{
    signalThreadShouldExit();

    if (listener != nullptr)
        listener->close();

    stopThread (4000);
    listener.reset();

    // Interrupting a job shuts its socket down, which ends a read that waits inside a message.
    pool.removeAllJobs (true, stopTimeoutMs);

    // The pool counts a job finished just before it deletes it, and the deletion runs the lost
    // callback: wait for those too, so that nothing is reported after stop returns.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) stopTimeoutMs;

    while (getNumServedSockets() > 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
}

void TcpServer::run()
{
    PortCallback portCallback;

    {
        const juce::ScopedLock sl (lock);
        portCallback = onBoundPort;
    }

    if (portCallback)
        portCallback (listener->getBoundPort());

    // stop closes the listening socket, which ends a blocking accept.
    while (!threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> socket (listener->waitForNextConnection());

        if (threadShouldExit())
            break;

        if (socket == nullptr)
        {
            // A failed accept (no descriptor left, a handshake the peer aborted): try again soon.
            wait (100);
            continue;
        }

        juce::Logger::writeToLog ("Accepted TCP connection from: " + socket->getHostName() + ":" +
                                  juce::String (peerPortOf (*socket)));
        serve (std::move (socket));
    }

    juce::Logger::writeToLog ("TcpServer exited");
}

juce::StreamingSocket* TcpServer::connect (const SocketAddress& address)
{
    auto socket = std::make_unique<juce::StreamingSocket>();

    if (!socket->connect (address.getAddressText(), address.port, connectTimeoutMs))
    {
        juce::Logger::writeToLog ("TcpServer: cannot connect to " + address.toString());
        return nullptr;
    }

    return serve (std::move (socket));
}

juce::StreamingSocket* TcpServer::serve (std::unique_ptr<juce::StreamingSocket> socket)
{
    const juce::ScopedLock sl (lock);

    if ((int) servedSockets.size() >= maxJobs)
    {
        juce::Logger::writeToLog ("TcpServer: every worker is busy, closing the connection with " +
                                  socket->getHostName() + ":" + juce::String (peerPortOf (*socket)));
        return nullptr;
    }

    // Like every peer link, a served socket ends when its peer stops answering.
    if (const auto failure = LinkKeepalive{}.applyTo (socket->getRawSocketHandle()); failure.isNotEmpty())
        juce::Logger::writeToLog ("TcpServer: the connection with " + socket->getHostName() +
                                  " cannot probe a silent peer (" + failure + ")");

    auto* served = socket.get();
    servedSockets.push_back (served);

    auto lostCallback = [this, userCallback = onLost] (juce::StreamingSocket& s)
    {
        if (userCallback)
            userCallback (s);

        forget (s);
    };

    pool.addJob (new TcpServerDispatcher (std::move (socket), dispatcher, onConnect, std::move (lostCallback)), true);
    return served;
}

void TcpServer::forget (juce::StreamingSocket& socket)
{
    const juce::ScopedLock sl (lock);
    servedSockets.erase (std::remove (servedSockets.begin(), servedSockets.end(), &socket), servedSockets.end());
}

bool TcpServer::isServed (juce::StreamingSocket* socket) const
{
    return std::find (servedSockets.begin(), servedSockets.end(), socket) != servedSockets.end();
}

int TcpServer::getNumServedSockets() const
{
    const juce::ScopedLock sl (lock);
    return (int) servedSockets.size();
}

bool TcpServer::send (juce::StreamingSocket* socket, const NetworkMessage& message)
{
    // The peer frame without JUCE's block header: the inner header, then the payload.
    const auto frame = PeerFrame::encode (message);
    const auto* bytes = static_cast<const char*> (frame.getData()) + PeerFrame::blockHeaderSize;
    const auto numBytes = frame.getSize() - PeerFrame::blockHeaderSize;

    const juce::ScopedLock sl (lock);

    if (!isServed (socket))
        return false;

    if (SocketWriter::writeAll (socket->getRawSocketHandle(), bytes, numBytes, sendTimeoutMs) ==
        SocketWriter::Result::written)
        return true;

    // The peer's stream may now end inside a message, so the socket cannot go on.
    juce::Logger::writeToLog ("TcpServer: closing the connection with " + socket->getHostName() + ": sending failed");
    ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);
    return false;
}
} // namespace corvane::network
