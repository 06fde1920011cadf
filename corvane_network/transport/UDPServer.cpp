/*
 * Receives datagrams on a thread that start launches after binding a fresh socket. run waits on
 * the socket and the waker together, reads each datagram into the one receive buffer and hands it
 * to whatever the atomic dispatcher pointer holds. stop wakes the wait and ends the thread, and
 * only then deletes the socket the thread reads.
 */
#include "transport/UDPServer.h"

#include <poll.h>
#include <sys/socket.h>

namespace corvane::network
{
UDPServer::UDPServer (unsigned int bufferSize)
    : juce::Thread ("UDPServer Thread")
    , receiveMessage (bufferSize)
{
    receiveMessage.transport = 0;
}

UDPServer::~UDPServer()
{
    stop();
    stopThread (10000);
    socket.reset();
}

bool UDPServer::start (int port, const juce::String& bindAddress, IMessageDispatcher* newDispatcher)
{
    if (isThreadRunning())
        stop();

    socket = std::make_unique<juce::DatagramSocket> (true);

    if (!socket->bindToPort (port, bindAddress))
        return false;

    dispatcher = newDispatcher;
    running = true;
    waker.clear();
    return startThread();
}

int UDPServer::getBoundPort() const
{
    return socket != nullptr ? socket->getBoundPort() : -1;
}

void UDPServer::stop()
{
    // The exchange lets only the first call after start go on; later calls return at once.
    if (!running.exchange (false))
        return;

    signalThreadShouldExit();
    waker.wake();
    stopThread (10000);
    socket.reset();
}

bool UDPServer::joinGroup (const juce::String& group)
{
    return socket != nullptr && socket->joinMulticast (group);
}

bool UDPServer::leaveGroup (const juce::String& group)
{
    return socket != nullptr && socket->leaveMulticast (group);
}

void UDPServer::run()
{
    // The socket is read through this pointer, which stays valid because stop resets the socket
    // only after the thread has ended.
    auto* s = socket.get();

    while (!threadShouldExit())
    {
        // Sleeps until a datagram comes or stop() wakes it.
        const auto ready = waker.wait (s->getRawSocketHandle(), POLLIN, fallbackSliceMs);

        if (ready > 0 && (ready & POLLERR) != 0)
        {
            // Reading the pending error clears it, so the next wait sleeps again.
            int error = 0;
            socklen_t length = sizeof (error);
            getsockopt (s->getRawSocketHandle(), SOL_SOCKET, SO_ERROR, &error, &length);
        }

        // Values above zero are event bits: a timeout, or anything without readable data, goes
        // back to waiting.
        if (ready <= 0 || (ready & POLLIN) == 0)
            continue;

        juce::String sender;
        int senderPort = 0;
        const auto numRead =
            s->read (receiveMessage.data.data(), (int) receiveMessage.data.size(), false, sender, senderPort);

        if (numRead <= 0)
            continue;

        receiveMessage.size = (std::uint32_t) numRead;
        receiveMessage.peerAddress = sender;

        if (auto* target = dispatcher.load())
            target->dispatch (receiveMessage);

        receiveMessage.size = 0;
    }
}
} // namespace corvane::network
