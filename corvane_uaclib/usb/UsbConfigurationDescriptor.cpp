/*
 * Every query re-walks the held block from just past the configuration descriptor, at the offset
 * given by its own bLength. Nothing is cached, so counts and indices stay consistent with one
 * another. Each result is a fresh copy bound to the same device handle. A malformed descriptor
 * ends the walk, so descriptors after it are invisible to every query.
 */
#include "usb/UsbConfigurationDescriptor.h"

#include "usb/DescriptorWalker.h"

namespace UacLib
{
namespace
{
// Standard bDescriptorType values for the interface descriptor and the interface association
// descriptor.
constexpr uint8_t interfaceType = 4;
constexpr uint8_t interfaceAssociationType = 11;
} // namespace

unsigned int UsbConfigurationDescriptor::getNumDescriptors() const
{
    unsigned int count = 0;

    // Counts only up to the first descriptor the walker rejects, not to the end of the block.
    for (DescriptorWalker walker (getData(), getLength(), firstFollowingOffset()); walker.isValid(); walker.next())
        ++count;

    return count;
}

std::unique_ptr<UsbDescriptor> UsbConfigurationDescriptor::getDescriptorAtIndex (unsigned int index) const
{
    unsigned int count = 0;

    // The post-increment makes index 0 the first descriptor after the configuration descriptor; an
    // index at or beyond the count gives null.
    for (DescriptorWalker walker (getData(), getLength(), firstFollowingOffset()); walker.isValid(); walker.next())
        if (count++ == index)
            return std::make_unique<UsbDescriptor> (getDevice(), walker.current(),
                                                    (unsigned int) walker.currentLength());

    return nullptr;
}

void UsbConfigurationDescriptor::getInterfaceDescriptors (juce::OwnedArray<UsbInterfaceDescriptor>& out) const
{
    for (DescriptorWalker walker (getData(), getLength(), firstFollowingOffset()); walker.isValid(); walker.next())
        if (walker.currentType() == interfaceType)
            out.add (new UsbInterfaceDescriptor (getDevice(), walker.current(), (unsigned int) walker.currentLength()));
}

std::unique_ptr<UsbInterfaceDescriptor> UsbConfigurationDescriptor::getInterfaceDescriptor (unsigned int index) const
{
    unsigned int count = 0;

    // count advances only for interface descriptors because of the short-circuit: in [association,
    // interface, class-specific, interface], index 1 gives the fourth descriptor.
    for (DescriptorWalker walker (getData(), getLength(), firstFollowingOffset()); walker.isValid(); walker.next())
        if (walker.currentType() == interfaceType && count++ == index)
            return std::make_unique<UsbInterfaceDescriptor> (getDevice(), walker.current(),
                                                             (unsigned int) walker.currentLength());

    return nullptr;
}

std::unique_ptr<UsbInterfaceAssociationDescriptor> UsbConfigurationDescriptor::getInterfaceAssociationDescriptor() const
{
    DescriptorWalker walker (getData(), getLength(), firstFollowingOffset());

    // Only the first following descriptor is checked; an association descriptor found further on
    // gives null.
    if (walker.isValid() && walker.currentType() == interfaceAssociationType)
        return std::make_unique<UsbInterfaceAssociationDescriptor> (getDevice(), walker.current(),
                                                                    (unsigned int) walker.currentLength());

    return nullptr;
}
} // namespace UacLib
