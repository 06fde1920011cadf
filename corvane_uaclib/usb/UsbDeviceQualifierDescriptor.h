/*
 * Reads a device-qualifier descriptor's fields at fixed offsets through the base class's byteAt
 * and wordAt. A generic descriptor can be turned into one by copying it.
 */
#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
/** The standard device-qualifier descriptor of a high-speed capable device. */
class UsbDeviceQualifierDescriptor : public UsbDescriptor
{
public:
    using UsbDescriptor::UsbDescriptor;
    explicit UsbDeviceQualifierDescriptor (const UsbDescriptor& generic)
        : UsbDescriptor (generic)
    {
    }

    // This is bcdUSB, the two bytes at offsets 2 and 3.
    uint16_t getUsbReleaseNumber() const { return wordAt (2); }
    uint8_t getClass() const { return byteAt (4); }
    uint8_t getSubclass() const { return byteAt (5); }
    uint8_t getProtocol() const { return byteAt (6); }
    uint8_t getMaxPacketSize() const { return byteAt (7); }
    uint8_t getNumConfigurations() const { return byteAt (8); }
};
} // namespace UacLib
