#pragma once

#include "core/NetworkConfiguration.h"
#include "core/NetworkMessage.h"
#include "core/SocketAddress.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace corvane::network
{
/** The datagram sender of a peer endpoint: sends one message per datagram, either to the
    message's peerAddress or to every address of its broadcast list. A broadcast destination on
    which a send fails is dropped from the list. Any thread may send. */
class UDPClient
{
public:
    /** Builds the broadcast list from this machine's IPv4 addresses; creates no socket. */
    UDPClient();

    /** Uses the given broadcast list (tests, the loopback configuration); creates no socket. */
    explicit UDPClient (const juce::StringArray& broadcastAddresses);

    /** Uses the configuration's broadcast list, or the machine's when it says so. */
    static std::unique_ptr<UDPClient> createFor (const NetworkConfiguration& configuration);

    ~UDPClient();

    /** The broadcast destination of each address: 10.x.y.z gives 10.x.255.255, 172.16-31.y.z
        gives 172.x.255.255, 192.168.y.z gives 192.168.y.255; others stay as they are. */
    static juce::StringArray buildBroadcastAddresses (const juce::Array<juce::IPAddress>& addresses);

    /** Binds a new socket (broadcasting enabled) to port and address; false on failure, and no
        socket is kept. */
    bool bindToPort (int port, const juce::String& bindAddress);

    /** The bound port, or -1 without a socket. */
    int getBoundPort() const;

    /** Whether a socket is bound. */
    bool isBound() const;

    /** Sends the message's valid bytes to port, at every broadcast destination when broadcast
        is set, else at the message's peerAddress. Reports nothing. */
    void sendMessage (const NetworkMessage& message, int port, bool broadcast);

    /** A copy of the current broadcast list. */
    juce::StringArray getBroadcastAddresses() const;

    /** Joins a multicast group. */
    bool joinGroup (const SocketAddress& group);

    /** Leaves a multicast group. */
    bool leaveGroup (const SocketAddress& group);

    /** Enables or disables multicast loopback. */
    bool setLoopback (bool enabled);

private:
    bool sendTo (const juce::String& destination, int port, const std::uint8_t* data, int numBytes);

    juce::StringArray broadcastAddresses;
    juce::CriticalSection lock;
    std::unique_ptr<juce::DatagramSocket> socket;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UDPClient)
};
} // namespace corvane::network
