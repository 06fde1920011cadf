/*
 * Computes this program's node id. A provider in the configuration wins outright. Otherwise the id
 * is the first qualifying MAC address as an integer plus the code-point sum of the application
 * name, exclusive-ored with a 62-bit FNV-1a hash of the home folder's path. Without a qualifying
 * address the result is 0.
 */
#include "core/LocalNodeId.h"

#include <juce_events/juce_events.h>

namespace corvane::network
{
juce::int64 LocalNodeId::resolve (const NetworkConfiguration& configuration)
{
    // The provider's value is returned as is, even 0, and nothing is logged.
    if (configuration.localNodeIdProvider)
        return configuration.localNodeIdProvider();

    juce::String applicationName;

    if (auto* application = juce::JUCEApplicationBase::getInstance())
        applicationName = application->getApplicationName();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::MACAddress used;
    const auto id = forProgram (juce::MACAddress::getAllAddresses(), applicationName, home, &used);

    // `used` stays null when no address qualified, so nothing is logged for an id of 0.
    if (!used.isNull())
        juce::Logger::writeToLog ("Using local node ID: " + juce::String (id) + " from MAC address:" + used.toString() +
                                  " and home folder " + home.getFullPathName());

    return id;
}

juce::int64 LocalNodeId::forProgram (const juce::Array<juce::MACAddress>& addresses,
                                     const juce::String& applicationName, const juce::File& homeFolder,
                                     juce::MACAddress* usedAddress)
{
    const auto machinePart = fromMacAddresses (addresses, applicationName, usedAddress);
    // The user part is not mixed into 0, so "no address" stays recognisable as 0.
    return machinePart == 0 ? 0 : machinePart ^ userPart (homeFolder);
}

juce::int64 LocalNodeId::userPart (const juce::File& homeFolder)
{
    const auto path = homeFolder.getFullPathName();
    const auto* bytes = reinterpret_cast<const juce::uint8*> (path.toRawUTF8());
    // These are the 64-bit FNV-1a offset basis and prime, applied to each UTF-8 byte.
    juce::uint64 hash = 0xcbf29ce484222325ull;

    for (size_t i = 0; i < path.getNumBytesAsUTF8(); ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;

    // The shift clears the top two bits, so the hash is below 2^62 and non-negative.
    return (juce::int64) (hash >> 2);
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

        // For example, the name "ab" adds 97 + 98 = 195 to the address's integer, so two programs
        // on one machine get different ids.
        return address.toInt64() + (juce::int64) sumOfCodePoints (applicationName);
    }

    return 0;
}

juce::int32 LocalNodeId::sumOfCodePoints (const juce::String& text)
{
    juce::uint32 sum = 0;

    // Code points are summed, not UTF-8 bytes. The sum wraps modulo 2^32 before the cast to a
    // signed value.
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        sum += (juce::uint32) p.getAndAdvance();

    return (juce::int32) sum;
}
} // namespace corvane::network
