#pragma once

#include "DeviceManager.h"
#include "VidPid.h"
#include "bus/UsbBus.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace CorvaneDevices
{
class Implementation;

/** The vendor layer: finds the devices that pass a vendor/product filter on the USB bus, scanning
    once a second on a thread of its own, and reports arrivals and removals to its owner.

    Both callbacks run on the polling thread and should only hand the report on. A device handed
    to the owner stays valid until the owner acknowledges its removal with `deviceRemoved` or
    destroys the layer. */
class UsbDeviceManager final : public DeviceManager
{
public:
    using Callback = std::function<void (Device*)>;

    /** Starts the layer on the machine's USB bus and returns once the first scan is done, so the
        devices attached at start have been reported. Throws DeviceException "failed to
        initialise libusb" when libusb cannot be started. */
    UsbDeviceManager (std::vector<VidPid> filter, Callback added, Callback removed);

    /** The same on a given bus, scanning at the given interval (tests use a simulated bus). */
    UsbDeviceManager (std::unique_ptr<UsbBus> bus, std::vector<VidPid> filter, Callback added, Callback removed,
                      std::chrono::milliseconds scanInterval = std::chrono::seconds (1));

    /** Starts the layer like the first constructor, but never throws: when libusb cannot be
        started it logs "Compact device support unavailable: " with the reason and returns null,
        so the program goes on without the compact device. */
    static std::unique_ptr<UsbDeviceManager> tryToStart (std::vector<VidPid> filter, Callback added, Callback removed);

    /** The same on a given bus (tests use a simulated bus). */
    static std::unique_ptr<UsbDeviceManager>
    tryToStart (std::unique_ptr<UsbBus> bus, std::vector<VidPid> filter, Callback added, Callback removed,
                std::chrono::milliseconds scanInterval = std::chrono::seconds (1));

    /** Stops the polling thread and destroys every device. */
    ~UsbDeviceManager() override;

    uint32_t getDeviceUid (Device* device) const override;

    /** The owner's acknowledgement of a removal report: erases and destroys that device. */
    void deviceRemoved (Device* device);

private:
    std::unique_ptr<Implementation> implementation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDeviceManager)
};
} // namespace CorvaneDevices
