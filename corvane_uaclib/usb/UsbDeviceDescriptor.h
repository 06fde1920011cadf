#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
/** The standard 18-byte device descriptor. */
class UsbDeviceDescriptor : public UsbDescriptor
{
public:
    using UsbDescriptor::UsbDescriptor;
    explicit UsbDeviceDescriptor (const UsbDescriptor& generic)
        : UsbDescriptor (generic)
    {
    }

    uint16_t getUsbReleaseNumber() const { return wordAt (2); }
    uint8_t getClass() const { return byteAt (4); }
    uint8_t getSubclass() const { return byteAt (5); }
    uint8_t getProtocol() const { return byteAt (6); }
    uint8_t getMaxPacketSize() const { return byteAt (7); }
    uint16_t getVid() const { return wordAt (8); }
    uint16_t getPid() const { return wordAt (10); }
    uint16_t getDeviceReleaseNumber() const { return wordAt (12); }

    /** bcdDevice as "<high byte>.<low byte>" in decimal (0x0114 gives "1.20"); "0.0" when the
        field is not held. */
    juce::String getDeviceReleaseNumberString() const;

    uint8_t getNumConfigurations() const { return byteAt (17); }

    /** String indices are not resolved here: the device handle reads names. */
    juce::String getManufacturerName() const { return {}; }
    juce::String getProductName() const { return {}; }
    juce::String getSerialNumber() const { return {}; }
};
} // namespace UacLib
