#pragma once

#include "Device/USB/Common/UsbDeviceManager.h"
#include "UI/VexaAlertWindow.h"
#include "testing/service/RawClient.h"
#include "testing/vendor/SimulatedUsbBus.h"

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
} // namespace corvane::test
