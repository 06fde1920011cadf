/*
 * Reads the test script's verdict on the private avahi-daemon from the environment, and looks up
 * the loopback interface's index.
 */
#include "ZeroconfEnvironment.h"

#include <net/if.h>

namespace corvane::test
{
juce::String zeroconfUnavailableReason()
{
    const auto status = juce::SystemStats::getEnvironmentVariable ("CORVANE_TEST_ZEROCONF", {});

    if (status == "ready")
        return {};

    if (status.isEmpty())
        return "zeroconf tests need the loopback avahi-daemon that scripts/test.sh starts "
               "(CORVANE_TEST_ZEROCONF is not set)";

    return "zeroconf tests cannot run: " + status;
}

unsigned int loopbackInterfaceIndex()
{
    // Returns 0 when no interface is named lo.
    return ::if_nametoindex ("lo");
}
} // namespace corvane::test
