/*
 * Starts the test host in its own sandbox with its bus scan period set to the service's, plugs
 * simulated devices in over the control line, then polls the host's device list until each one is
 * published. At the first failure the constructor stores a reason in `problem` and leaves `ready`
 * false. The destructor asks a ready host to quit and waits for its process.
 */
#include "BenchHost.h"

#include "testing/MessagePump.h"
#include "testing/service/host/HostSettings.h"

namespace corvane::test
{
namespace
{
/** The devices as plugged: family, product id and release number (hexadecimal), location. */
struct PluggedDevice
{
    const char* family;
    const char* productId;
    const char* release;
    juce::uint32 location;
};

// Keep the flagship first: flagshipOnly plugs only the first entry.
const PluggedDevice devices[] = {{"flagship", "e", "114", BenchHost::flagshipLocation},
                                 {"dax", "7", "100", BenchHost::daxLocation},
                                 {"compact", "13", "100", BenchHost::compactLocation}};

bool allPublished (const juce::var& list, size_t count)
{
    // The count must match exactly, so a list with a device missing or extra fails, as does a
    // reply whose json is not an array.
    if (!list.isArray() || list.size() != (int) count)
        return false;

    for (const auto& device : *list.getArray())
        if (!(bool) device["published"])
            return false;

    return true;
}
} // namespace

BenchHost::BenchHost (Devices toPlug)
{
    // The host scans its simulated bus every 50 ms so that tests see a plug at once; measured
    // here is the service, which scans the bus once a second.
    sandbox.environment[HostSettings::busScanVariable] = juce::String (serviceBusScanMs);
    host = std::make_unique<HostProcess> (sandbox);

    if (!host->isReady())
        problem = "the test host did not start";
    else
        ready = plugAndPublish (toPlug);
}

BenchHost::~BenchHost()
{
    // Waits only when the quit was accepted, so a host that cannot be reached is not waited on.
    if (host->isReady() && host->send ("quit").ok)
        host->getProcess().waitForExit();
}

HostControl::Reply BenchHost::send (const juce::String& line)
{
    return host->send (line);
}

bool BenchHost::plugAndPublish (Devices toPlug)
{
    // allThree plugs all three entries, flagshipOnly one.
    const auto count = toPlug == Devices::flagshipOnly ? (size_t) 1 : std::size (devices);

    for (size_t i = 0; i < count; ++i)
    {
        const auto& device = devices[i];
        // For example, "plug flagship e 114 1100000", the location written in hexadecimal.
        const auto reply = host->send ("plug " + juce::String (device.family) + " " + device.productId + " " +
                                       device.release + " " + hex (device.location));

        if (!reply.ok)
        {
            problem = "plug " + juce::String (device.family) + ": " + reply.describe();
            return false;
        }
    }

    // Asks for "devices" again on each pump until all are published or generousWaitMs runs out.
    if (!pumpUntil ([this, count] { return allPublished (host->send ("devices").json(), count); }, generousWaitMs))
    {
        problem = "not every device was published: " + host->send ("devices").describe();
        return false;
    }

    return true;
}
} // namespace corvane::test
