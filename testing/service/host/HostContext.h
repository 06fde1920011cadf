#pragma once

#include "HostDevices.h"

class CorvaneDeviceManagerApplication;
class UsbDeviceManager;

namespace corvane::test
{
/** What a command handler works on: the running application, its device manager and the
    simulated devices by location. The alert that is showing is the modal component
    (juce::Component::getCurrentlyModalComponent()). Message thread only. */
struct HostContext
{
    CorvaneDeviceManagerApplication& application;
    HostDevices& devices;

    /** The service's device manager; null until the application has created it. */
    UsbDeviceManager* deviceManager = nullptr;

    /** The device plugged at `location`; throws HostCommandError when nothing is. */
    HostDevices::Plugged& pluggedAt (juce::uint32 location) const;
};
} // namespace corvane::test
