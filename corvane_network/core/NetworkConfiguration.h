#pragma once

#include "core/RetryClock.h"
#include "transport/LinkKeepalive.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace servus::dnssd
{
struct DnsSdFunctions;
}

namespace corvane::network
{
/** The settings record of a peer endpoint, built from the zeroconf service type it announces or
    browses. The network controller keeps its own copy.

    When the environment setting CORVANE_NETWORK_LOOPBACK is "1" the constructor confines the
    record to the loopback interface: sockets bind to 127.0.0.1, scheme-0 datagrams go to
    127.0.0.1 without broadcast, no broadcast list is built from the machine's interfaces, and
    zeroconf registers and browses on the loopback interface only (getZeroconfInterfaceIndex). */
class NetworkConfiguration
{
public:
    /** The name of the environment setting that selects the loopback configuration. */
    static constexpr const char* loopbackEnvironmentVariable = "CORVANE_NETWORK_LOOPBACK";

    /** Fills the record with the defaults for the service type (and the loopback settings when
        the environment asks for them). Cannot fail. */
    explicit NetworkConfiguration (const juce::String& serviceType);

    /** Confines the record to the loopback interface (see the class comment). */
    void applyLoopbackSettings();

    /** Whether the record is confined to the loopback interface. */
    bool isLoopbackOnly() const noexcept { return loopbackOnly; }

    /** The interface index zeroconf registration and browsing must use: 0 for every interface,
        the loopback interface's index in the loopback configuration. */
    int getZeroconfInterfaceIndex() const noexcept { return zeroconfInterfaceIndex; }

    /** Whether the environment asks for the loopback configuration. */
    static bool isLoopbackRequestedByEnvironment();

    juce::String multicastAddress{"224.0.0.251"}; ///< reserved; nothing reads it
    juce::String bindAddress; ///< local address of both datagram sockets and the TCP listener; empty = all
    juce::String destinationAddress{"255.255.255.255"}; ///< destination of scheme-0 datagrams
    bool useBroadcast = true;                           ///< broadcast flag of scheme-0 datagram sends
    bool useInterfaceBroadcastAddresses =
        true; ///< whether the datagram sender builds its broadcast list from the machine's interfaces
    juce::StringArray broadcastAddresses; ///< broadcast list used when useInterfaceBroadcastAddresses is false
    juce::Array<juce::IPAddress> additionalAddresses; ///< copied into the controller; nothing reads it
    int udpPort = 27454;                              ///< destination port of scheme-0 datagrams
    int udpBufferSize = 65000;                        ///< datagram receive buffer and the largest serialised datagram
    int tcpBufferSize = 1000000;                      ///< the largest serialised message of a TCP send
    int maxQueuedMessages = 1000;                     ///< queue limit of the controller's dispatcher
    int announceTimeoutMs = 10000; ///< an incoming link whose peer has not announced itself by then is closed
    size_t maxQueuedBytesPerLink = 16 * 1024 * 1024; ///< cap of each link's outgoing queue
    LinkKeepalive linkKeepalive;                     ///< how every TCP link notices a peer that stopped answering
    juce::String serviceType;                        ///< zeroconf service type announced or browsed

    /** When set, supplies the local node id in place of the MAC-address rule, so that several
        controllers in one process (tests) get distinct ids. */
    std::function<juce::int64()> localNodeIdProvider;

    /** When set, paces the links (the pauses between attempts, how long a link has lasted, and
        the announce deadline of incoming links) in place of the system's clock, so that a test
        steps through them. */
    std::shared_ptr<RetryClock> retryClock;

    /** When set, the dns_sd calls the server discovery makes in place of the system's, so that a
        test plays the zeroconf daemon; the table must outlive every browsing thread (a static one). */
    const servus::dnssd::DnsSdFunctions* discoveryDnsSd = nullptr;

    /** When positive, how long the server discovery's browse begun again after the daemon failed
        it has to report again the servers known before, in place of its own grace (tests). */
    int discoveryGraceMs = 0;

private:
    bool loopbackOnly = false;
    int zeroconfInterfaceIndex = 0;
};
} // namespace corvane::network
