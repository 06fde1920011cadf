#pragma once

#include "Application/CorvaneDeviceManagerApplication.h"
#include "HostContext.h"
#include "HostControlServer.h"
#include "HostDevices.h"
#include "HostSettings.h"

namespace corvane::test
{
/** Holds the simulated devices for the application below, so they are made before it and
    outlive its device manager, which follows their device list and bus until it is destroyed. */
struct HostDevicesOwner
{
    HostDevices hostDevices;
};

/** The device service's application whose devices are simulated: its device manager is the
    service's own UsbDeviceManager over the host's device list and simulated USB bus, with the
    short delays of the host's settings, and a control socket takes the test's orders. */
class ServiceHostApplication : private HostDevicesOwner, public CorvaneDeviceManagerApplication
{
public:
    ServiceHostApplication();
    ~ServiceHostApplication() override;

    /** Starts the service, then the control socket; without a usable control socket the host
        quits with exit code 2. */
    void initialise (const juce::String& commandLine) override;

    /** Stops taking orders, shuts the service down (it says goodbye to a renderer it is
        connected to), then stops the renderers. */
    void shutdown() override;

private:
    std::unique_ptr<shared::DeviceManager> createDeviceManager (corvane::network::NetworkController& controller,
                                                                shared::CommandManager* commands);

    HostSettings settings = HostSettings::fromEnvironment();
    HostRenderers renderers;
    HostContext context{*this, hostDevices, renderers};
    HostControlServer controlServer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServiceHostApplication)
};
} // namespace corvane::test
