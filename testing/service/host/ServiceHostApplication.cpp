/*
 * Runs the device service's application with a device manager built over simulated devices, and
 * takes a test's orders over a control socket. The base class builds the manager through the
 * lambda handed over in the constructor. That lambda also stores the manager in the shared
 * context, where command handlers find it. The control server passes each line to HostCommandTable
 * and sends back its reply as one line. initialise starts the service before the socket, and
 * shutdown stops them in the opposite order.
 */
#include "ServiceHostApplication.h"

#include "Device/USB/Common/UsbDeviceManager.h"
#include "HostCommandTable.h"
#include "HostMarker.h"
#include "Network/NetworkDeviceServer.h"
#include "model/IDs.h"

#include <UsbDeviceManager.h>

namespace corvane::test
{
ServiceHostApplication::ServiceHostApplication()
    : CorvaneDeviceManagerApplication (
          [this] (corvane::network::NetworkController& controller, shared::CommandManager* commands)
          { return createDeviceManager (controller, commands); })
    , controlServer ([this] (const juce::String& line) { return HostCommandTable::run (context, line).toLine(); })
{
}

ServiceHostApplication::~ServiceHostApplication() = default;

std::unique_ptr<shared::DeviceManager>
ServiceHostApplication::createDeviceManager (corvane::network::NetworkController& controller,
                                             shared::CommandManager* commands)
{
    UsbDeviceManager::Options options;
    options.usbDevices = &hostDevices.getUsbDevices();
    // Captures the bus and the interval by value, so the vendor layer's start does not reach back
    // into this object.
    options.startVendorLayer = [bus = hostDevices.getBus(), interval = settings.busScanIntervalMs] (
                                   std::vector<CorvaneDevices::VidPid> filter, UsbDeviceManager::VendorReport added,
                                   UsbDeviceManager::VendorReport removed)
    {
        return CorvaneDevices::UsbDeviceManager::tryToStart (bus->createSession(), std::move (filter),
                                                             std::move (added), std::move (removed),
                                                             std::chrono::milliseconds (interval));
    };
    options.startupArrivalDelayMs = settings.startupArrivalDelayMs;
    options.arrivalDelayMs = settings.arrivalDelayMs;
    options.retryDelayMs = settings.retryDelayMs;

    auto manager = std::make_unique<UsbDeviceManager> (controller, commands, options);
    // Commands that read context.deviceManager check it for null, so they can still answer before
    // the manager exists.
    context.deviceManager = manager.get();
    return manager;
}

void ServiceHostApplication::initialise (const juce::String& commandLine)
{
    CorvaneDeviceManagerApplication::initialise (commandLine);

    // A second start hands its command line over and quits: it takes no orders.
    if (juce::MessageManager::getInstance()->hasStopMessageBeenSent())
        return;

    // Before the control socket, which tells a test that the host is ready.
    if (auto* server = getDeviceServer())
        HostMarker::answerMarkers (*server);

    // HostSettings leaves this as the default File when the variable is missing or not an absolute
    // path.
    if (settings.controlSocket == juce::File())
    {
        juce::Logger::writeToLog ("CorvaneServiceHost: " + juce::String (HostSettings::controlVariable) +
                                  " does not name a socket path: quitting");
        // Exit code 2, used for both socket failures, tells a test that the host never became
        // ready.
        setApplicationReturnValue (2);
        quit();
        return;
    }

    if (const auto result = controlServer.start (settings.controlSocket); result.failed())
    {
        juce::Logger::writeToLog ("CorvaneServiceHost: no control socket: " + result.getErrorMessage());
        setApplicationReturnValue (2);
        quit();
        return;
    }

    juce::Logger::writeToLog ("CorvaneServiceHost: control socket " + settings.controlSocket.getFullPathName());

    // The override is written into the Devices tree only once the socket is up and a device server
    // exists.
    if (settings.announcedServiceVersion.isNotEmpty())
        if (auto* server = getDeviceServer())
        {
            server->getDevicesTree().setProperty (shared::IDs::version, settings.announcedServiceVersion, nullptr);
            juce::Logger::writeToLog ("CorvaneServiceHost: announcing service version " +
                                      settings.announcedServiceVersion);
        }
}

void ServiceHostApplication::shutdown()
{
    // Stops taking orders first, so no command runs against the device manager while the base
    // class tears it down.
    controlServer.stop();
    CorvaneDeviceManagerApplication::shutdown();
    // The renderers stop last, because the service's shutdown still talks to a renderer it is
    // connected to.
    renderers.stopAll();
}
} // namespace corvane::test
