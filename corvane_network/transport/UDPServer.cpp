#include "transport/UDPServer.h"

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
    return startThread();
}

int UDPServer::getBoundPort() const
{
    return socket != nullptr ? socket->getBoundPort() : -1;
}

void UDPServer::stop()
{
    if (!running.exchange (false))
        return;

    signalThreadShouldExit();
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
    auto* s = socket.get();

    while (!threadShouldExit())
    {
        if (s->waitUntilReady (true, 250) != 1)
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
