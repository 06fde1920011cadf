// Server discovery through the loopback avahi-daemon, where every resolve is a round trip to the
// daemon that can take up to a second.

#include "discovery/ServerDiscovery.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"

#include <dns_sd.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

using namespace corvane::network;

namespace
{
/** Instances registered straight through dns_sd whose target host has no address record, so
    the daemon reports them to a browse but no resolve of them ever completes. */
struct UnresolvableInstances
{
    std::vector<DNSServiceRef> registrations;

    UnresolvableInstances (const char* type, int count)
    {
        const auto host = "nowhere-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".local";
        const auto iface = corvane::test::loopbackInterfaceIndex();

        for (int i = 0; i < count; ++i)
        {
            const auto name = "burst " + juce::String (i);
            DNSServiceRef ref = nullptr;
            if (DNSServiceRegister (&ref, 0, iface, name.toRawUTF8(), type, nullptr, host.toRawUTF8(),
                                    htons ((uint16_t) (46000 + i)), 0, nullptr, nullptr,
                                    nullptr) == kDNSServiceErr_NoError)
                registrations.push_back (ref);
        }
    }

    ~UnresolvableInstances()
    {
        for (auto* ref : registrations)
            DNSServiceRefDeallocate (ref);
    }
};
} // namespace

// A browse round that meets many instances must not hold the stop: the old discovery resolved
// them one by one, a second each, and its stop killed the thread after ten seconds, which aborts
// the program.
TEST (DiscoveryZeroconf, StoppingDoesNotWaitForTheInstancesWaitingToBeResolved)
{
    const auto reason = corvane::test::zeroconfUnavailableReason();
    if (reason.isNotEmpty())
        FAIL() << reason;

    constexpr int count = 30;
    UnresolvableInstances instances ("_vexa_burst._tcp", count);
    ASSERT_EQ ((int) instances.registrations.size(), count);

    NetworkDiscovery::ServerDiscovery discovery ("_vexa_burst._tcp", (int) corvane::test::loopbackInterfaceIndex());
    std::vector<juce::int64> added;
    discovery.serverAddedCallback = [&added] (const SocketAddress&, juce::int64 id, NodeType, const juce::String&)
    { added.push_back (id); };
    discovery.start();

    // Long enough for the browse to report the instances and the resolves to begin.
    corvane::test::pumpFor (1500);

    const auto before = juce::Time::getMillisecondCounter();
    discovery.stop();
    const auto took = juce::Time::getMillisecondCounter() - before;

    EXPECT_FALSE (discovery.isRunning());
    // Resolving them all would take about thirty seconds; a stop waits at most for the one call
    // into the daemon under way.
    EXPECT_LT (took, 20000u);
    EXPECT_TRUE (added.empty());
    EXPECT_TRUE (discovery.getServices().empty());
}
