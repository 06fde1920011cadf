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
    registeredPort = tcpPort;
    permissionDenied = std::move (onPermissionDenied);
    retryDelayMs = firstRetryDelayMs;
    registerNow();
}

void Advertiser::registerNow()
{
    servus = std::make_unique<servus::Servus> (configuration.serviceType.toStdString());
    servus->set ("type", getNodeTypeName (localState.nodeType).toStdString());
    servus->set ("id", juce::String (localState.nodeId).toStdString());
    servus->set ("crDate", juce::Time::getCurrentTime().toISO8601 (true).toStdString());

    lastResultCode = registerInstance (*servus, (unsigned short) registeredPort, localState.name.toStdString(),
                                       (servus::Servus::Interface) configuration.getZeroconfInterfaceIndex());

    if (lastResultCode == 0)
    {
        juce::Logger::writeToLog ("Zeroconf registration of " + localState.name + " on port " +
                                  juce::String (registeredPort) + " done");
        return;
    }

    juce::Logger::writeToLog ("Zeroconf registration of " + localState.name +
                              " failed: " + juce::String (servus::Servus::Result (lastResultCode).getString()) + " (" +
                              juce::String (lastResultCode) + ")");

    // The name is taken, most often by this computer's previous service, whose withdrawal the
    // daemon handles a moment later: without another try no client would ever find this one.
    if (lastResultCode == servus::Servus::Result::NAME_CONFLICT)
    {
        servus.reset();
        juce::Logger::writeToLog ("Registering " + localState.name + " again in " + juce::String (retryDelayMs) +
                                  " ms");
        startTimer (retryDelayMs);
        retryDelayMs = juce::jmin (lastRetryDelayMs, retryDelayMs * 2);
        return;
    }

    if (!NetworkPermissionsChecker::hasNetworkingEntitlements (lastResultCode) && permissionDenied)
        permissionDenied();
}

void Advertiser::timerCallback()
{
    stopTimer();
    registerNow();
}

void Advertiser::stop()
{
    stopTimer();

    if (servus != nullptr)
        servus->withdraw();

    servus.reset();
}

bool Advertiser::isAdvertising() const
{
    return servus != nullptr && servus->isAnnounced();
}
} // namespace corvane::network::NetworkDiscovery
