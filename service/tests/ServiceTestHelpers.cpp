/*
 * Helpers for service tests that run on the message loop. They find a button on an alert, wait for
 * a given alert to become modal or for no component to be modal, build device manager options over
 * a simulated USB bus, and send a marker meter frame through the network controller so that frames
 * sent earlier have arrived. Every wait pumps messages with pumpUntil, so callbacks run on the
 * test's thread.
 */
#include "ServiceTestHelpers.h"

#include "controller/NetworkController.h"
#include "messages/MeterDataMessage.h"
#include "testing/MessagePump.h"

#include <UsbDeviceManager.h>

namespace corvane::test
{
juce::TextButton* buttonNamed (juce::Component& window, const juce::String& text)
{
    // Only direct children are searched; the first TextButton whose text matches is returned.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

VexaAlertWindow* waitForAlert (const juce::String& title, const juce::String& messagePart)
{
    const auto current = [&]() -> VexaAlertWindow*
    {
        auto* shown = dynamic_cast<VexaAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return shown != nullptr && shown->getName() == title && shown->getMessageText().contains (messagePart)
                   ? shown
                   : nullptr;
    };

    // The result of pumpUntil is ignored; current() is asked again, so a wait that ends without
    // the alert returns null.
    pumpUntil ([&] { return current() != nullptr; });
    return current();
}

bool waitForNoModal()
{
    return pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }) && pumpPosted (2);
}

UsbDeviceManager::Options simulatedDeviceOptions (UacLib::UsbDevices& usbDevices, std::shared_ptr<SimulatedUsbBus> bus)
{
    UsbDeviceManager::Options options;
    options.usbDevices = &usbDevices;
    // Each start opens a new session on the shared bus, which the lambda keeps alive through its
    // copy of the shared_ptr.
    options.startVendorLayer = [bus] (std::vector<CorvaneDevices::VidPid> filter, UsbDeviceManager::VendorReport added,
                                      UsbDeviceManager::VendorReport removed)
    {
        return CorvaneDevices::UsbDeviceManager::tryToStart (bus->createSession(), std::move (filter),
                                                             std::move (added), std::move (removed),
                                                             std::chrono::milliseconds (5));
    };
    options.startupArrivalDelayMs = 10;
    options.arrivalDelayMs = 10;
    options.retryDelayMs = 10;
    return options;
}

bool passMarkerFrame (corvane::network::NetworkController& service, const int& arrivals)
{
    // arrivals refers to the caller's counter, so this copy is the baseline the pump compares
    // against while it grows.
    const auto before = arrivals;
    shared::messages::MeterDataMessage<107> marker;
    marker.nodeUid = service.getLocalNodeState().nodeId;
    marker.deviceKey = markerFrameKey;
    service.sendMessage (marker, corvane::network::NetworkController::ToConnectedNodes, -1);
    return pumpUntil ([&] { return arrivals > before; });
}
} // namespace corvane::test
