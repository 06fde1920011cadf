/*
 * Looks up the device plugged at a location, narrows it to the kind a command needs, and finds the
 * modal alert. Each one throws HostCommandError when the thing is absent, so a command handler can
 * report the failure instead of checking for null.
 */
#include "HostContext.h"

#include "HostReply.h"

namespace corvane::test
{
HostDevices::Plugged& HostContext::pluggedAt (juce::uint32 location) const
{
    if (auto* device = devices.find (location))
        return *device;

    // The location is shown in hex, so location 513 reads "201".
    throw HostCommandError ("nothing is plugged at " + juce::String::toHexString ((int) location));
}

SimulatedUacDevice& HostContext::uacAt (juce::uint32 location) const
{
    auto& device = pluggedAt (location);

    if (device.uac == nullptr)
        throw HostCommandError ("the device at " + juce::String::toHexString ((int) location) +
                                " is not a USB Audio Class device");

    return *device.uac;
}

SimulatedCompactDevice& HostContext::compactAt (juce::uint32 location) const
{
    auto& device = pluggedAt (location);

    if (device.compact == nullptr)
        throw HostCommandError ("the device at " + juce::String::toHexString ((int) location) +
                                " is not a compact device");

    return *device.compact;
}

juce::AlertWindow& HostContext::showingAlert() const
{
    // The cast yields null both when nothing is modal and when the modal component is not an
    // AlertWindow, and both cases reach the throw.
    if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        return *alert;

    throw HostCommandError ("no alert is showing");
}
} // namespace corvane::test
