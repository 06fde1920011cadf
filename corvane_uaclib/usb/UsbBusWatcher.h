#pragma once

namespace UacLib
{
class UsbDevices;

/** The source of a device list's arrivals and removals: the platform's bus (libusb) in the
    service, nothing or a test's own devices in tests.

    A watcher adds and removes handles through UsbDevices::addDevice and removeDevice, on the
    message thread, and touches only the handles it added itself. */
class UsbBusWatcher
{
public:
    virtual ~UsbBusWatcher() = default;

    /** Performs the first scan into `devices` synchronously, then follows the bus. */
    virtual void start (UsbDevices& devices) = 0;
};
} // namespace UacLib
