#pragma once

#include "bus/UsbBusConfiguration.h"
#include "bus/UsbBusHandle.h"

#include <libusb.h>

#include <memory>
#include <vector>

namespace CorvaneDevices
{
/** One device found on the bus, holding its own reference to it for as long as it lives.

    The operations mirror the libusb calls of the same names and return libusb's results. */
class UsbBusDevice
{
public:
    virtual ~UsbBusDevice() = default;

    /** Reads the device descriptor. */
    virtual int getDeviceDescriptor (libusb_device_descriptor& descriptor) = 0;

    /** The number of the bus the device is attached to. */
    virtual uint8_t getBusNumber() = 0;

    /** The number of the port the device is attached to. */
    virtual uint8_t getPortNumber() = 0;

    /** The ports from the root hub down to the device (empty for a root hub). */
    virtual std::vector<uint8_t> getPortNumbers() { return {getPortNumber()}; }

    /** The address the device was given when it enumerated; a re-plugged device gets a new one. */
    virtual uint8_t getDeviceAddress() = 0;

    /** Opens the device; on success `handle` holds the new handle. */
    virtual int open (std::unique_ptr<UsbBusHandle>& handle) = 0;

    /** Reads the layout of configuration descriptor `index`. */
    virtual int getConfigDescriptor (uint8_t index, UsbBusConfiguration& configuration) = 0;

    /** Reads the layout of the active configuration's descriptor. */
    virtual int getActiveConfigDescriptor (UsbBusConfiguration& configuration) = 0;
};
} // namespace CorvaneDevices
