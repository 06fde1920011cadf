#pragma once

#include "bus/UsbBusDevice.h"

#include <functional>
#include <memory>
#include <vector>

namespace CorvaneDevices
{
/** The USB bus as the vendor layer sees it: a session that lists the attached devices.

    The production form is LibUsbBus; tests put a simulated bus in its place. `init` and `exit`
    bracket the session and are called from the layer's polling thread; the other calls may come
    from that thread and from the owner's thread. */
class UsbBus
{
public:
    virtual ~UsbBus() = default;

    /** Starts the session; 0 or a negative LIBUSB_ERROR_* code. */
    virtual int init() = 0;

    /** Ends the session started by a successful `init`. */
    virtual void exit() = 0;

    /** Lists the attached devices; the count or a negative LIBUSB_ERROR_* code. */
    virtual int getDeviceList (std::vector<std::unique_ptr<UsbBusDevice>>& devices) = 0;

    /** Whether the platform can detach kernel drivers from interfaces. */
    virtual bool canDetachKernelDriver() = 0;

    /** Asks to hear of every arrival and removal as it happens: `onEvent` is called from within
        handleEvents. 0, or LIBUSB_ERROR_NOT_SUPPORTED where the platform cannot report them. */
    virtual int registerHotplug (std::function<void()> onEvent);

    /** Stops the reports of registerHotplug; call it while no thread is in handleEvents. */
    virtual void deregisterHotplug() {}

    /** Handles the session's pending events, waiting up to `timeoutMs` for one; hotplug reports
        arrive only while a thread does this. */
    virtual void handleEvents (int timeoutMs);
};
} // namespace CorvaneDevices
