/*
 * Sends datagrams from the one DatagramSocket that bindToPort creates, either to the message's
 * peer address or to each entry of a broadcast list fixed at construction. sendMessage copies the
 * list before its loop and takes the lock for each destination. It drops a broadcast entry whose
 * write fails, so later broadcasts skip it. Until bindToPort has succeeded, sendMessage does
 * nothing.
 */
#include "transport/UDPClient.h"

namespace corvane::network
{
UDPClient::UDPClient()
    : UDPClient (buildBroadcastAddresses (juce::IPAddress::getAllAddresses (false)))
{
}

UDPClient::UDPClient (const juce::StringArray& addresses)
    : broadcastAddresses (addresses)
{
}

UDPClient::~UDPClient() = default;

std::unique_ptr<UDPClient> UDPClient::createFor (const NetworkConfiguration& configuration)
{
    if (configuration.useInterfaceBroadcastAddresses)
        return std::make_unique<UDPClient>();

    return std::make_unique<UDPClient> (configuration.broadcastAddresses);
}

juce::StringArray UDPClient::buildBroadcastAddresses (const juce::Array<juce::IPAddress>& addresses)
{
    juce::StringArray result;

    for (const auto& address : addresses)
    {
        if (address.isIPv6)
            continue;

        const auto text = address.toString();
        // These are the dotted parts of the address; text with fewer than four parts is kept as it
        // stands.
        const auto parts = juce::StringArray::fromTokens (text, ".", {});

        if (parts.size() < 4)
            result.add (text);
        else if (parts[0] == "10")
            result.add ("10." + parts[1] + ".255.255");
        else if (parts[0] == "172" && parts[1].getIntValue() >= 16 && parts[1].getIntValue() <= 31)
            result.add ("172." + parts[1] + ".255.255");
        else if (parts[0] == "192" && parts[1] == "168")
            result.add ("192.168." + parts[2] + ".255");
        else
            result.add (text);
    }

    return result;
}

bool UDPClient::bindToPort (int port, const juce::String& bindAddress)
{
    const juce::ScopedLock sl (lock);
    // Any earlier socket is replaced; after a failed bind none is kept, so getBoundPort gives -1.
    socket = std::make_unique<juce::DatagramSocket> (true);

    if (!socket->bindToPort (port, bindAddress))
    {
        socket.reset();
        return false;
    }

    return true;
}

int UDPClient::getBoundPort() const
{
    return socket != nullptr ? socket->getBoundPort() : -1;
}

bool UDPClient::isBound() const
{
    // A port of 0 or below counts as unbound.
    return getBoundPort() > 0;
}

juce::StringArray UDPClient::getBroadcastAddresses() const
{
    const juce::ScopedLock sl (lock);
    return broadcastAddresses;
}

void UDPClient::sendMessage (const NetworkMessage& message, int port, bool broadcast)
{
    if (socket == nullptr)
        return;

    // Never more bytes than the buffer holds, even when size claims more.
    const auto numBytes = (int) juce::jmin ((size_t) message.size, message.data.size());
    const auto destinations = broadcast ? getBroadcastAddresses() : juce::StringArray (message.peerAddress);

    for (const auto& destination : destinations)
    {
        const juce::IPAddress address (destination);

        // Destinations that do not parse, and any without four dotted parts such as IPv6 text, are
        // skipped.
        if (address.isNull() || juce::StringArray::fromTokens (destination, ".", {}).size() < 4)
            continue;

        const juce::ScopedLock sl (lock);

        if (!sendTo (address.toString(), port, message.data.data(), numBytes) && broadcast)
            broadcastAddresses.removeString (destination);
    }
}

bool UDPClient::sendTo (const juce::String& destination, int port, const std::uint8_t* data, int numBytes)
{
    int done = 0;

    // Loops until every byte is written; only a negative write counts as a failure, which
    // sendMessage uses to drop a broadcast entry.
    while (done < numBytes)
    {
        // A destination that stays unwritable for 250 ms is given up without removing it.
        if (socket->waitUntilReady (false, 250) != 1)
            return true;

        const auto written = socket->write (destination, port, data + done, numBytes - done);

        if (written < 0)
            return false;

        done += written;
    }

    return true;
}

bool UDPClient::joinGroup (const SocketAddress& group)
{
    const juce::ScopedLock sl (lock);
    return socket != nullptr && socket->joinMulticast (group.getAddressText());
}

bool UDPClient::leaveGroup (const SocketAddress& group)
{
    const juce::ScopedLock sl (lock);
    return socket != nullptr && socket->leaveMulticast (group.getAddressText());
}

bool UDPClient::setLoopback (bool enabled)
{
    const juce::ScopedLock sl (lock);
    return socket != nullptr && socket->setMulticastLoopbackEnabled (enabled);
}
} // namespace corvane::network
