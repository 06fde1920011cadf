/*
 * Reads an interface association descriptor's fields at fixed byte offsets 2 to 6 through the base
 * class accessors. A generic descriptor can be turned into one by copying it.
 */
#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
/** The standard interface association descriptor that groups a function's interfaces. */
class UsbInterfaceAssociationDescriptor : public UsbDescriptor
{
public:
    using UsbDescriptor::UsbDescriptor;
    explicit UsbInterfaceAssociationDescriptor (const UsbDescriptor& generic)
        : UsbDescriptor (generic)
    {
    }

    // The lowest interface number the association covers.
    uint8_t getFirstInterfaceIndex() const { return byteAt (2); }
    uint8_t getInterfaceCount() const { return byteAt (3); }
    uint8_t getFunctionClass() const { return byteAt (4); }
    uint8_t getFunctionSubClass() const { return byteAt (5); }
    uint8_t getFunctionProtocol() const { return byteAt (6); }
};
} // namespace UacLib
