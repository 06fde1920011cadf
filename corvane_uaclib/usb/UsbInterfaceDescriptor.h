#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
/** The standard interface descriptor (one per alternate setting). */
class UsbInterfaceDescriptor : public UsbDescriptor
{
public:
    using UsbDescriptor::UsbDescriptor;
    explicit UsbInterfaceDescriptor (const UsbDescriptor& generic)
        : UsbDescriptor (generic)
    {
    }

    uint8_t getInterfaceNumber() const { return byteAt (2); }
    uint8_t getAlternateSetting() const { return byteAt (3); }
    uint8_t getNumEndpoints() const { return byteAt (4); }
    uint8_t getInterfaceClass() const { return byteAt (5); }
    uint8_t getInterfaceSubclass() const { return byteAt (6); }
    uint8_t getInterfaceProtocol() const { return byteAt (7); }

    /** The interface's name is not resolved here. */
    juce::String getStringDescriptor() const { return {}; }
};
} // namespace UacLib
