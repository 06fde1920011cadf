#include "discovery/Advertiser.h"

#include "discovery/NetworkPermissionsChecker.h"

namespace corvane::network::NetworkDiscovery
{
Advertiser::Advertiser (const NodeState& state, const NetworkConfiguration& config)
    : localState (state)
    , configuration (config)
{
    registerInstance =
        [] (servus::Servus& zeroconf, unsigned short port, const std::string& instance, servus::Servus::Interface iface)
    { return zeroconf.announce (port, instance, iface).getCode(); };
}

Advertiser::~Advertiser()
{
    stop();
}

void Advertiser::start (int, int tcpPort, std::function<void()> onPermissionDenied)
{
    stop();

    servus = std::make_unique<servus::Servus> (configuration.serviceType.toStdString());
    servus->set ("type", getNodeTypeName (localState.nodeType).toStdString());
    servus->set ("id", juce::String (localState.nodeId).toStdString());
    servus->set ("crDate", juce::Time::getCurrentTime().toISO8601 (true).toStdString());

    lastResultCode = registerInstance (*servus, (unsigned short) tcpPort, localState.name.toStdString(),
                                       (servus::Servus::Interface) configuration.getZeroconfInterfaceIndex());

    if (lastResultCode == 0)
        return;

    juce::Logger::writeToLog ("Zeroconf registration of " + localState.name +
                              " failed: " + juce::String (servus::Servus::Result (lastResultCode).getString()) + " (" +
                              juce::String (lastResultCode) + ")");

    if (!NetworkPermissionsChecker::hasNetworkingEntitlements (lastResultCode) && onPermissionDenied)
        onPermissionDenied();
}

void Advertiser::stop()
{
    if (servus != nullptr)
        servus->withdraw();

    servus.reset();
}

bool Advertiser::isAdvertising() const
{
    return servus != nullptr && servus->isAnnounced();
}
} // namespace corvane::network::NetworkDiscovery
