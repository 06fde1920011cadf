#pragma once

#include "usb/ReturnStatus.h"
#include "usb/UsbDevices.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace UacLib
{
class UsbDevice;

/** Follows the device list for one firmware process, so the process never works with a handle
    that the list has destroyed.

    The process tells it which handle it works with. When that handle leaves the list on purpose
    (after the request that makes the device re-enumerate), it is only let go. When it leaves
    otherwise (the device was unplugged), the process is stopped and its thread waited for before
    the list destroys the handle; the process then ends failed. Created and destroyed on the
    message thread, where removals arrive. */
class UsbDfuDeviceWatch : private UsbDevices::Listener
{
public:
    /** Watches `devices` for `device`; `stopProcess` stops the process and waits for its thread. */
    UsbDfuDeviceWatch (UsbDevices& devices, UsbDevice* device, std::function<void()> stopProcess);
    ~UsbDfuDeviceWatch() override;

    /** The handle the process works with from now on (null: none). Any thread; the process
        takes a new handle on the message thread, where the list changes. */
    void follow (UsbDevice* device);

    /** Sends a request after which the device leaves on purpose; once it has succeeded, the
        handle's removal stops nothing. Returns the request's status. */
    ReturnStatus sendDepartingRequest (const std::function<ReturnStatus()>& send);

    /** Whether the followed handle left the list unexpectedly. */
    bool wasDeviceLost() const { return lost; }

private:
    void deviceAdded (UsbDevice*) override {}
    void deviceRemoved (UsbDevice* device) override;

    UsbDevices& devices;
    std::function<void()> stopProcess;
    std::mutex mutex;
    UsbDevice* followed;
    bool departing = false;
    std::atomic<bool> lost{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDfuDeviceWatch)
};
} // namespace UacLib
