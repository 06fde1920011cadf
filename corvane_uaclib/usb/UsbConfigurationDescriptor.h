#pragma once

#include "usb/UsbDescriptor.h"
#include "usb/UsbInterfaceAssociationDescriptor.h"
#include "usb/UsbInterfaceDescriptor.h"

#include <memory>

namespace UacLib
{
/** A whole configuration block (wTotalLength bytes): the configuration descriptor and every
    descriptor that follows it, with navigation over the following ones.

    All navigation walks the block the same way (DescriptorWalker), so an index names the same
    descriptor for every operation. Returned descriptors are independent copies owned by the
    caller. */
class UsbConfigurationDescriptor : public UsbDescriptor
{
public:
    using UsbDescriptor::UsbDescriptor;
    explicit UsbConfigurationDescriptor (const UsbDescriptor& generic)
        : UsbDescriptor (generic)
    {
    }

    uint8_t getNumInterfaces() const { return byteAt (4); }
    uint8_t getConfigurationValue() const { return byteAt (5); }
    uint8_t getStringDescriptor() const { return 0; }
    bool getIsSelfPowered() const { return (byteAt (7) & 0x40) != 0; }
    bool getHasRemoteWakeup() const { return (byteAt (7) & 0x20) != 0; }
    uint8_t getMaxPower() const { return byteAt (8); }

    /** The number of descriptors after the configuration descriptor itself. */
    unsigned int getNumDescriptors() const;

    /** A copy of following descriptor `index` (0 = the first after the configuration
        descriptor), or null past the end. */
    std::unique_ptr<UsbDescriptor> getDescriptorAtIndex (unsigned int index) const;

    /** Appends every following interface descriptor (each alternate setting separately). */
    void getInterfaceDescriptors (juce::OwnedArray<UsbInterfaceDescriptor>& out) const;

    /** Interface descriptor `index` in that order, or null. */
    std::unique_ptr<UsbInterfaceDescriptor> getInterfaceDescriptor (unsigned int index) const;

    /** The interface association descriptor when it directly follows the configuration
        descriptor, else null. */
    std::unique_ptr<UsbInterfaceAssociationDescriptor> getInterfaceAssociationDescriptor() const;

private:
    size_t firstFollowingOffset() const { return byteAt (0); }
};
} // namespace UacLib
