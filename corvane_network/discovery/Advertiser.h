#pragma once

#include "core/NetworkConfiguration.h"
#include "core/NodeState.h"

#include "servus/Servus.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace corvane::network::NetworkDiscovery
{
/** Announces a server by zeroconf: registers the instance named after the local node, of the
    configuration's service type, with the TCP port and the TXT records "type", "id" and
    "crDate", on the configuration's zeroconf interface. A registration refused because the
    name is still registered (a service of this computer that has quit and whose withdrawal the
    daemon has not handled yet) is tried again after a pause, until it succeeds or the instance
    is withdrawn. The periodic datagram announce is not carried: no program enables it. Used on
    the message thread. */
class Advertiser : private juce::Timer
{
public:
    /** The first pause before a refused name is registered again; it doubles up to the last. */
    static constexpr int firstRetryDelayMs = 1000;
    static constexpr int lastRetryDelayMs = 30000;

    /** Keeps references to the controller's local state and configuration. */
    Advertiser (const NodeState& localState, const NetworkConfiguration& configuration);

    /** Withdraws the instance. */
    ~Advertiser() override;

    /** Registers the instance; calls onPermissionDenied (when set) if the system refuses the
        registration for lack of the local-network permission. Other failures are logged. */
    void start (int discoveryPort, int tcpPort, std::function<void()> onPermissionDenied);

    /** Withdraws the instance. */
    void stop();

    /** Whether the instance is registered. */
    bool isAdvertising() const;

    /** The result of the last registration (0 before any). */
    int getLastResultCode() const noexcept { return lastResultCode; }

    /** Registers the instance on the zeroconf object and returns the result code (Servus's
        announce; replaceable in tests to play a system that refuses the registration). */
    std::function<int (servus::Servus&, unsigned short port, const std::string& instance, servus::Servus::Interface)>
        registerInstance;

private:
    void timerCallback() override;
    void registerNow();

    const NodeState& localState;
    const NetworkConfiguration& configuration;
    std::unique_ptr<servus::Servus> servus;
    int lastResultCode = 0;
    int registeredPort = 0;
    int retryDelayMs = firstRetryDelayMs;
    std::function<void()> permissionDenied;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Advertiser)
};
} // namespace corvane::network::NetworkDiscovery
