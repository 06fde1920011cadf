/*
 * Builds, formats and compares IPv4 address-and-port pairs; operator<< appends the same
 * "address:port" text that toString gives.
 */
#include "core/SocketAddress.h"

namespace corvane::network
{
SocketAddress::SocketAddress (const juce::IPAddress& a, std::uint16_t p)
    : address (a)
    , port (p)
{
}

SocketAddress::SocketAddress (const juce::String& addressText, int p)
    : address (addressText)
    , port ((std::uint16_t) p)
{
}

juce::String SocketAddress::getAddressText() const
{
    return address.toString();
}

juce::String SocketAddress::toString() const
{
    return getAddressText() + ":" + juce::String (port);
}

bool SocketAddress::operator== (const SocketAddress& other) const noexcept
{
    return address == other.address && port == other.port;
}

juce::String& operator<< (juce::String& text, const SocketAddress& address)
{
    text << address.toString();
    return text;
}
} // namespace corvane::network
