#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** Tests that go through the real avahi-daemon call this first. The test script starts a private
    avahi-daemon confined to the loopback interface and says in CORVANE_TEST_ZEROCONF whether it
    is usable ("ready") or why not. Returns an empty string when the daemon can be used, otherwise
    one line saying why the zeroconf tests cannot run. */
juce::String zeroconfUnavailableReason();

/** The index of the loopback interface, to which every test registration and browse is confined. */
unsigned int loopbackInterfaceIndex();
} // namespace corvane::test
