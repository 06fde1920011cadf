#pragma once

#include <juce_core/juce_core.h>

namespace corvane::network
{
/** The IPv4 addresses of a host as dotted text, in the resolver's order. When resolution fails,
    a host that is itself an IPv4 address text is returned alone; otherwise the list is empty. */
juce::StringArray getAddressInfo (bool datagram, const juce::String& host, int port);

/** The first IPv4 address of the host as dotted text, or the empty text when the lookup fails. */
juce::String getIpAddressForHost (const juce::String& host);
} // namespace corvane::network
