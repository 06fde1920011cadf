#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvane::network
{
/** An IPv4 address with a port. */
struct SocketAddress
{
    SocketAddress() = default;
    SocketAddress (const juce::IPAddress& address, std::uint16_t port);

    /** Parses the IPv4 text; an unparsable text gives the null address. */
    SocketAddress (const juce::String& addressText, int port);

    /** The address as dotted decimal text. */
    juce::String getAddressText() const;

    /** The address text, ":" and the port in decimal. */
    juce::String toString() const;

    bool operator== (const SocketAddress& other) const noexcept;
    bool operator!= (const SocketAddress& other) const noexcept { return !operator== (other); }

    juce::IPAddress address;
    std::uint16_t port = 0;
};

/** Appends the address text, ":" and the port to the string. */
juce::String& operator<< (juce::String& text, const SocketAddress& address);
} // namespace corvane::network
