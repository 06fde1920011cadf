#pragma once

#include "HostDevices.h"
#include "HostRenderers.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CorvaneDeviceManagerApplication;
class UsbDeviceManager;

namespace corvane::test
{
/** What a command handler works on: the running application, its device manager, the
    simulated devices by location, the renderers beside the service and the alert that is
    showing. Message thread only. */
struct HostContext
{
    CorvaneDeviceManagerApplication& application;
    HostDevices& devices;
    HostRenderers& renderers;

    /** The service's device manager; null until the application has created it. */
    UsbDeviceManager* deviceManager = nullptr;

    /** The device plugged at `location`; throws HostCommandError when nothing is. */
    HostDevices::Plugged& pluggedAt (juce::uint32 location) const;

    /** The USB Audio Class device (flagship or `Dax`) at `location`; throws HostCommandError
        when nothing or a compact device is plugged there. */
    SimulatedUacDevice& uacAt (juce::uint32 location) const;

    /** The compact device at `location`; throws HostCommandError when nothing or another kind
        is plugged there. */
    SimulatedCompactDevice& compactAt (juce::uint32 location) const;

    /** The service's alert that is showing (the modal alert window); throws HostCommandError
        when none is (there is none without a display). */
    juce::AlertWindow& showingAlert() const;
};
} // namespace corvane::test
