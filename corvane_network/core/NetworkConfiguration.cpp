/*
 * Builds the settings record of one endpoint from a service type and, when the environment
 * variable is exactly "1", confines it to loopback.
 */
#include "core/NetworkConfiguration.h"

#include <net/if.h>

namespace corvane::network
{
NetworkConfiguration::NetworkConfiguration (const juce::String& type)
    : serviceType (type)
{
    if (isLoopbackRequestedByEnvironment())
        applyLoopbackSettings();
}

bool NetworkConfiguration::isLoopbackRequestedByEnvironment()
{
    return juce::SystemStats::getEnvironmentVariable (loopbackEnvironmentVariable, {}) == "1";
}

void NetworkConfiguration::applyLoopbackSettings()
{
    loopbackOnly = true;
    bindAddress = "127.0.0.1";
    destinationAddress = "127.0.0.1";
    useBroadcast = false;
    useInterfaceBroadcastAddresses = false;
    broadcastAddresses.clear();
    // if_nametoindex returns 0 when no interface is named lo, which leaves zeroconf on every
    // interface.
    zeroconfInterfaceIndex = (int) if_nametoindex ("lo");
}
} // namespace corvane::network
