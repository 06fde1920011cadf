#pragma once

#include "core/NetworkConfiguration.h"
#include "core/NodeState.h"
#include "discovery/StandingAnnouncement.h"

#include <functional>

namespace corvane::network::NetworkDiscovery
{
/** Announces a server by zeroconf: registers the instance named after the local node, of the
    configuration's service type, with the TCP port and the TXT records "type", "id" and
    "crDate", on the configuration's zeroconf interface, and keeps it registered while the
    zeroconf daemon restarts or comes up late (StandingAnnouncement): the instance comes back with
    the "crDate" of its start, so clients see the same server. The registration runs on a thread
    of its own, so start returns at once and stop waits on no daemon. The periodic datagram
    announce is not carried: no program enables it. Used on the message thread. */
class Advertiser
{
public:
    /** The first pause before a failed or lost registration is made again; it doubles up to the
        last. */
    static constexpr int firstRetryDelayMs = ConnectRetry::firstDelayMs;
    static constexpr int lastRetryDelayMs = ConnectRetry::maxDelayMs;

    /** Keeps references to the controller's local state and configuration; registers through the
        given dns_sd calls (tests answer them in-process). */
    Advertiser (const NodeState& localState, const NetworkConfiguration& configuration,
                const servus::dnssd::DnsSdFunctions& functions = servus::dnssd::DnsSdFunctions::System());

    /** Withdraws the instance. */
    ~Advertiser();

    /** Starts registering the instance and returns at once; calls onPermissionDenied (when set)
        later on the message thread if the system refuses the registration for lack of the
        local-network permission. Other failures are logged. */
    void start (int discoveryPort, int tcpPort, std::function<void()> onPermissionDenied);

    /** Withdraws the instance; waits a bounded time only (StandingAnnouncement::stop). */
    void stop();

    /** Whether the instance is registered now (false until the registration thread has made it). */
    bool isAdvertising() const;

    /** The result of the last registration made by the registration thread (0 before any). */
    int getLastResultCode() const noexcept { return announcement.getLastResultCode(); }

private:
    const NodeState& localState;
    const NetworkConfiguration& configuration;
    StandingAnnouncement announcement;

public:
    /** Registers the instance on the zeroconf object and returns the result code (Servus's
        announce; replaceable in tests to play a system that refuses the registration). Set before
        start; called on the registration thread (see StandingAnnouncement::registerInstance). */
    decltype (StandingAnnouncement::registerInstance)& registerInstance = announcement.registerInstance;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Advertiser)
};
} // namespace corvane::network::NetworkDiscovery
