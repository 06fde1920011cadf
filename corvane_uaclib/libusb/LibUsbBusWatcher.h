#pragma once

#include "bus/UsbBus.h"
#include "libusb/LibUsbDeviceImpl.h"
#include "usb/UsbBusWatcher.h"
#include "usb/UsbDevices.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

namespace UacLib
{
class UsbDevice;

/** Follows the USB bus: a scan thread lists the attached devices and hands what it found to the
    message thread, which adds the newcomers to the device list and removes the devices that have
    gone. Where the bus reports hotplug events (libusb on Linux), an arrival or a removal starts
    a scan at once; the scan every second stays as the fallback.

    The watcher follows the list it feeds, so a device removed there on another path is
    forgotten here too and never touched again.

    libusb is reached through the vendor layer's bus interface, so tests run the watcher on a
    simulated bus. A machine without USB (libusb unable to start) simply has no devices; the
    watcher says so once in the log and stays idle. */
class LibUsbBusWatcher : public UsbBusWatcher,
                         private UsbDevices::Listener,
                         private juce::Thread,
                         private juce::AsyncUpdater
{
public:
    /** A watcher of the machine's USB bus. */
    LibUsbBusWatcher();

    /** A watcher of `bus` (not started yet), scanning every `scanIntervalMs`. */
    explicit LibUsbBusWatcher (std::shared_ptr<CorvaneDevices::UsbBus> bus, int scanIntervalMs = 1000);

    ~LibUsbBusWatcher() override;

    void start (UsbDevices& devices) override;

    /** Whether the bus session is running (false on a machine without USB). */
    bool isActive() const { return started; }

    /** Whether the bus reports arrivals and removals as they happen. */
    bool followsHotplugEvents() const { return hotplugRegistered; }

    /** The last failure of a scan, or empty while every scan succeeded. */
    juce::String getLastError() const;

    /** Lists the bus at once and applies the result on the calling (message) thread. */
    void rescanNow();

    /** Applies a listing as if a scan had found exactly these devices (handles without a bus
        device behind them), so arrivals, removals and re-enumeration can be followed without
        hardware. Message thread. */
    void applyListing (const std::vector<LibUsbDeviceImpl::Identity>& found);

private:
    struct Found
    {
        std::unique_ptr<CorvaneDevices::UsbBusDevice> device;
        LibUsbDeviceImpl::Identity identity;
    };

    using Snapshot = std::vector<Found>;

    void run() override;
    void handleAsyncUpdate() override;
    void deviceAdded (UsbDevice*) override {}
    void deviceRemoved (UsbDevice* device) override;

    void awaitNextScan();
    bool scan (Snapshot& out);
    void apply (Snapshot& snapshot);

    std::shared_ptr<CorvaneDevices::UsbBus> bus;
    const int scanIntervalMs;
    bool started = false;
    bool hotplugRegistered = false;
    std::atomic<bool> hotplugEventSeen{false};
    UsbDevices* owner = nullptr;
    std::vector<std::pair<LibUsbDeviceImpl::Identity, UsbDevice*>> known;

    mutable std::mutex pendingMutex;
    Snapshot pending;
    bool hasPending = false;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbBusWatcher)
};
} // namespace UacLib
