#pragma once

#include "firmware/UsbDfuSettings.h"
#include "usb/ReturnStatus.h"

#include <functional>

namespace UacLib
{
class UsbDevice;
class UsbDevices;
class UsbDfuDeviceWatch;

/** What a firmware process works with besides its device: the device list in which a device is
    found again after it re-enumerates, the waits, and the stop request that every wait polls. */
struct UsbDfuEnvironment
{
    /** The device list; null stands for the process-wide list. */
    UsbDevices* devices = nullptr;

    UsbDfuSettings settings;

    /** Whether the process has been asked to stop; empty means never. */
    std::function<bool()> shouldStop;

    /** What follows the device list for the process (null: nothing does). */
    UsbDfuDeviceWatch* watch = nullptr;

    /** Tells the watch which handle the process works with now. */
    void follow (UsbDevice* device) const;

    /** Sends a request after which the device re-enumerates, so its leaving is expected. */
    ReturnStatus sendDepartingRequest (const std::function<ReturnStatus()>& send) const;

    /** The device list to use. */
    UsbDevices& getDevices() const;

    /** Whether a stop has been requested. */
    bool stopRequested() const { return shouldStop && shouldStop(); }

    /** Waits `milliseconds`, ending early on a stop request; false when stopped. */
    bool pause (int milliseconds) const;

    /** Runs `function` on the message thread and waits for it: the device list changes only there,
        so a look-up or a close run there cannot meet a handle that is being destroyed. Runs it
        at once when called on the message thread or when there is none. False when a stop
        request ended the wait before it ran. */
    bool runOnMessageThread (const std::function<void()>& function) const;
};
} // namespace UacLib
