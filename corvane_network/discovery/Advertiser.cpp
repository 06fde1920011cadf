/*
 * Builds the zeroconf registration for the local node and hands it to a StandingAnnouncement,
 * which keeps it registered; stop and the destructor withdraw it.
 */
#include "discovery/Advertiser.h"

namespace corvane::network::NetworkDiscovery
{
Advertiser::Advertiser (const NodeState& state, const NetworkConfiguration& config,
                        const servus::dnssd::DnsSdFunctions& functions)
    : localState (state)
    , configuration (config)
    , announcement (functions)
{
}

Advertiser::~Advertiser()
{
    stop();
}

// The discovery port is ignored; only the TCP port is announced.
void Advertiser::start (int, int tcpPort, std::function<void()> onPermissionDenied)
{
    StandingAnnouncement::Details details;
    details.serviceType = configuration.serviceType.toStdString();
    details.instance = localState.name.toStdString();
    details.port = (unsigned short) tcpPort;
    details.iface = (servus::Servus::Interface) configuration.getZeroconfInterfaceIndex();
    details.records = {{"type", getNodeTypeName (localState.nodeType).toStdString()},
                       {"id", juce::String (localState.nodeId).toStdString()},
                       {"crDate", juce::Time::getCurrentTime().toISO8601 (true).toStdString()}};

    announcement.start (std::move (details), std::move (onPermissionDenied));
}

void Advertiser::stop()
{
    announcement.stop();
}

bool Advertiser::isAdvertising() const
{
    return announcement.isAnnounced();
}
} // namespace corvane::network::NetworkDiscovery
