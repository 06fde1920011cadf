#pragma once

#include "Device/USB/Common/UsbDeviceManager.h"
#include "UI/VexaAlertWindow.h"
#include "testing/service/RawClient.h"
#include "testing/vendor/SimulatedUsbBus.h"

namespace corvane::network
{
class NetworkController;
}

namespace corvane::test
{
/** The alert's text button with this text, or null. */
juce::TextButton* buttonNamed (juce::Component& window, const juce::String& text);

/** Waits for the service alert with this title (and a message containing `messagePart`) to be
    the modal component; null when none comes. */
VexaAlertWindow* waitForAlert (const juce::String& title, const juce::String& messagePart = {});

/** Waits until no component is modal (a shown alert has closed), then delivers what its closing
    posted (its callback among them). False when something stays modal. */
bool waitForNoModal();

/** Options of the real device manager over a UAC device list and a simulated USB bus (scanned
    every 5 ms), with 10 ms delays. */
UsbDeviceManager::Options simulatedDeviceOptions (UacLib::UsbDevices& usbDevices, std::shared_ptr<SimulatedUsbBus> bus);

/** The device key of the meter frames a test sends itself (passMarkerFrame); no device has it. */
constexpr int markerFrameKey = -1000;

/** Sends a meter frame under markerFrameKey from the service controller's datagram socket to every
    connected node, as the devices' meter frames go, and pumps until `arrivals` (the test's count
    of the frames of that key it received) has grown: loopback delivers a socket's datagrams in the
    order they were sent, so every frame the service sent before the call has arrived by then. False
    when it did not arrive within the generous bound. */
bool passMarkerFrame (corvane::network::NetworkController& service, const int& arrivals);
} // namespace corvane::test
