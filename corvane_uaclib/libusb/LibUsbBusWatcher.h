#pragma once

#include "libusb/LibUsbContext.h"
#include "libusb/LibUsbDeviceImpl.h"
#include "usb/UsbBusWatcher.h"
#include "usb/UsbDevices.h"

#include <juce_events/juce_events.h>
#include <libusb.h>

#include <atomic>
#include <mutex>

namespace UacLib
{
class UsbDevice;

/** Follows the USB bus through libusb: a scan thread lists the attached devices and hands what it
    found to the message thread, which adds the newcomers to the device list and removes the
    devices that have gone. Where libusb reports hotplug events (Linux), an arrival or a removal
    starts a scan at once; the scan every second stays as the fallback.

    The watcher follows the list it feeds, so a device removed there on another path is
    forgotten here too and never touched again.

    A machine without USB (no bus in sysfs, or libusb unable to start) simply has no devices;
    the watcher says so once in the log and stays idle. */
class LibUsbBusWatcher : public UsbBusWatcher,
                         private UsbDevices::Listener,
                         private juce::Thread,
                         private juce::AsyncUpdater
{
public:
    LibUsbBusWatcher();
    ~LibUsbBusWatcher() override;

    void start (UsbDevices& devices) override;

    /** Whether libusb is running (false on a machine without USB). */
    bool isActive() const { return context != nullptr; }

    /** Whether libusb reports arrivals and removals as they happen. */
    bool followsHotplugEvents() const { return hotplugHandle != 0; }

    /** The last failure of a scan, or empty while every scan succeeded. */
    juce::String getLastError() const;

    /** Lists the bus at once and applies the result on the calling (message) thread. */
    void rescanNow();

    /** Applies a listing as if a scan had found exactly these devices (handles without a
        libusb device behind them), so arrivals, removals and re-enumeration can be followed
        without hardware. Message thread. */
    void applyListing (const std::vector<LibUsbDeviceImpl::Identity>& found);

private:
    struct Found
    {
        libusb_device* device = nullptr;
        LibUsbDeviceImpl::Identity identity;
    };

    using Snapshot = std::vector<Found>;

    void run() override;
    void handleAsyncUpdate() override;
    void deviceAdded (UsbDevice*) override {}
    void deviceRemoved (UsbDevice* device) override;

    void registerHotplug();
    void awaitNextScan();
    static int LIBUSB_CALL hotplugCallback (libusb_context*, libusb_device*, libusb_hotplug_event, void* watcher);

    bool scan (Snapshot& out);
    void apply (Snapshot& snapshot);
    static void release (Snapshot& snapshot);

    std::shared_ptr<LibUsbContext> context;
    UsbDevices* owner = nullptr;
    std::vector<std::pair<LibUsbDeviceImpl::Identity, UsbDevice*>> known;
    int hotplugHandle = 0;
    std::atomic<bool> hotplugEventSeen{false};

    mutable std::mutex pendingMutex;
    Snapshot pending;
    bool hasPending = false;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbBusWatcher)
};
} // namespace UacLib
