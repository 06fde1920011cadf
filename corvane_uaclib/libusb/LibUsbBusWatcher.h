#pragma once

#include "libusb/LibUsbContext.h"
#include "libusb/LibUsbDeviceImpl.h"
#include "usb/UsbBusWatcher.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace UacLib
{
class UsbDevice;

/** Follows the USB bus through libusb: a scan thread lists the attached devices every second and
    hands what it found to the message thread, which adds the newcomers to the device list and
    removes the devices that have gone.

    A machine without USB (no bus in sysfs, or libusb unable to start) simply has no devices;
    the watcher says so once in the log and stays idle. */
class LibUsbBusWatcher : public UsbBusWatcher, private juce::Thread, private juce::AsyncUpdater
{
public:
    LibUsbBusWatcher();
    ~LibUsbBusWatcher() override;

    void start (UsbDevices& devices) override;

    /** Whether libusb is running (false on a machine without USB). */
    bool isActive() const { return context != nullptr; }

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

    bool scan (Snapshot& out);
    void apply (Snapshot& snapshot);
    static void release (Snapshot& snapshot);

    std::shared_ptr<LibUsbContext> context;
    UsbDevices* owner = nullptr;
    std::vector<std::pair<LibUsbDeviceImpl::Identity, UsbDevice*>> known;

    mutable std::mutex pendingMutex;
    Snapshot pending;
    bool hasPending = false;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbBusWatcher)
};
} // namespace UacLib
