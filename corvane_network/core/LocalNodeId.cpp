#include "core/LocalNodeId.h"

#include <juce_events/juce_events.h>

namespace corvane::network
{
juce::int64 LocalNodeId::resolve (const NetworkConfiguration& configuration)
{
    if (configuration.localNodeIdProvider)
        return configuration.localNodeIdProvider();

    juce::String applicationName;

    if (auto* application = juce::JUCEApplicationBase::getInstance())
        applicationName = application->getApplicationName();

    juce::MACAddress used;
    const auto id = fromMacAddresses (juce::MACAddress::getAllAddresses(), applicationName, &used);

    if (!used.isNull())
        juce::Logger::writeToLog ("Using local node ID: " + juce::String (id) + " from MAC address:" + used.toString());

    return id;
}

juce::int64 LocalNodeId::fromMacAddresses (const juce::Array<juce::MACAddress>& addresses,
                                           const juce::String& applicationName, juce::MACAddress* usedAddress)
{
    const juce::MACAddress ignored{juce::StringRef (ignoredMacAddress)};

    for (const auto& address : addresses)
    {
        if (address == ignored || address.isNull())
            continue;

        if (usedAddress != nullptr)
            *usedAddress = address;

        return address.toInt64() + (juce::int64) sumOfCodePoints (applicationName);
    }

    return 0;
}

juce::int32 LocalNodeId::sumOfCodePoints (const juce::String& text)
{
    juce::uint32 sum = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
        sum += (juce::uint32) p.getAndAdvance();

    return (juce::int32) sum;
}
} // namespace corvane::network
