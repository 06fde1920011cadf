#include "HostContext.h"

#include "HostReply.h"

namespace corvane::test
{
HostDevices::Plugged& HostContext::pluggedAt (juce::uint32 location) const
{
    if (auto* device = devices.find (location))
        return *device;

    throw HostCommandError ("nothing is plugged at " + juce::String::toHexString ((int) location));
}
} // namespace corvane::test
