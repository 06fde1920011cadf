#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace corvane::network
{
/** The IPv4 addresses of a host as dotted text, in the resolver's order. When resolution fails,
    a host that is itself an IPv4 address text is returned alone; otherwise the list is empty.
    Standard types only: a ".local" name is asked of the zeroconf daemon, which may hold the call
    past a quit, and a thread left inside it then touches no JUCE object when the call returns. */
std::vector<std::string> getAddressInfo (bool datagram, const std::string& host, int port);

/** The first IPv4 address of the host as dotted text, or the empty text when the lookup fails. */
juce::String getIpAddressForHost (const juce::String& host);
} // namespace corvane::network
