#pragma once

#include "usb/ReturnStatus.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace UacLib
{
class UsbDevice;
class UsbInterfaceDescriptor;

/** An interface of an open device that this program has claimed, for the class requests of the
    firmware download. Opaque to its users: they open it, hand it on and close it. */
class UsbClaimedInterface
{
public:
    /** Claims the interface at position `index` of the device's current configuration (counting
        interfaces, not alternate settings), opening the device first when it is closed. 0, or 2
        after logging "Could not open interface". */
    static ReturnStatus findAndOpenInterface (UsbDevice* device, unsigned int index,
                                              std::unique_ptr<UsbClaimedInterface>& handle);

    /** The same for the interface a descriptor describes (its bInterfaceNumber; 0 when the
        descriptor is shorter than 3 bytes). */
    static ReturnStatus findAndOpenInterface (UsbDevice* device, const UsbInterfaceDescriptor* descriptor,
                                              std::unique_ptr<UsbClaimedInterface>& handle);

    /** Releases the claim (a failure logs "Failed to close interface") and empties the handle;
        nothing for an empty one. Always 0. */
    static ReturnStatus closeInterface (std::unique_ptr<UsbClaimedInterface>& handle);

    /** The claimed interface's number. */
    int getInterfaceNumber() const { return interfaceNumber; }

    /** The device the claim belongs to. */
    UsbDevice* getDevice() const { return device; }

private:
    UsbClaimedInterface (UsbDevice* device, int interfaceNumber);
    static ReturnStatus claim (UsbDevice* device, int interfaceNumber, std::unique_ptr<UsbClaimedInterface>& handle);

    UsbDevice* device;
    int interfaceNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbClaimedInterface)
};
} // namespace UacLib
