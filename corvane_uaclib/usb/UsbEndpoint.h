/*
 * Decodes an endpoint descriptor from fixed offsets: byte 2 is the address, byte 3 the attributes,
 * the word at 4 the packet size and byte 6 the interval.
 */
#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
/** The standard endpoint descriptor. */
class UsbEndpoint : public UsbDescriptor
{
public:
    using UsbDescriptor::UsbDescriptor;
    explicit UsbEndpoint (const UsbDescriptor& generic)
        : UsbDescriptor (generic)
    {
    }

    // Address 0x81 gives endpoint number 1 and direction 0x80, which is device-to-host.
    uint8_t getEndpointNumber() const { return (uint8_t) (byteAt (2) & 0x0F); }
    uint8_t getEndpointDirection() const { return (uint8_t) (byteAt (2) & 0x80); }
    uint8_t getTransferType() const { return (uint8_t) (byteAt (3) & 0x03); }

    /** Synchronisation and usage bits (unshifted); 0 unless the endpoint is isochronous. */
    uint8_t getSynchronisationType() const { return isIsochronous() ? (uint8_t) (byteAt (3) & 0x0C) : 0; }
    uint8_t getUsageType() const { return isIsochronous() ? (uint8_t) (byteAt (3) & 0x30) : 0; }

    uint16_t getMaxPacketSize() const { return wordAt (4); }
    uint8_t getPollingInterval() const { return byteAt (6); }

private:
    // Transfer type 1 is isochronous, the only type whose sync and usage bits are reported.
    bool isIsochronous() const { return getTransferType() == 1; }
};
} // namespace UacLib
