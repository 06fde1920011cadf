#pragma once

#include "usb/ReturnStatus.h"
#include "usb/UsbConfigurationDescriptor.h"
#include "usb/UsbDevice.h"
#include "usb/UsbDeviceDescriptor.h"
#include "usb/UsbRequest.h"

#include <memory>

namespace UacLib
{
/** The platform side of one USB device handle: identity, descriptors, open and close, and
    synchronous control transfers.

    The libusb form talks to real hardware; tests put simulated devices behind the same
    interface, so everything above it runs unchanged against either. Each implementation owns
    the UsbDevice facade that clients hold. */
class UsbDeviceImplBase
{
public:
    UsbDeviceImplBase();
    virtual ~UsbDeviceImplBase();

    virtual uint16_t getVid() const = 0;
    virtual uint16_t getPid() const = 0;
    virtual juce::String getUid() const = 0;
    virtual uint16_t getDeviceReleaseNumber() const;
    virtual juce::String getDeviceReleaseNumberString() const;
    virtual juce::String getProductName() const = 0;
    virtual juce::String getSerialNumber() const { return {}; }

    /** The device descriptor, owned by the handle; null when none was read. */
    virtual UsbDeviceDescriptor* getDeviceDescriptor() const = 0;
    virtual int getNumConfigurationDescriptors() const = 0;

    /** A copy of one configuration descriptor, handed to the caller; null out of range. */
    virtual std::unique_ptr<UsbConfigurationDescriptor>
    getConfigurationDescriptorAtIndex (unsigned int index) const = 0;

    /** A copy of the descriptor of the active configuration, or null. */
    virtual std::unique_ptr<UsbConfigurationDescriptor> getCurrentConfigurationDescriptor() const = 0;

    /** The text of string descriptor `index` in the device's first language, read with two
        GET_DESCRIPTOR requests through sendRequest; empty for index 0 and on failure (logged).
        The language argument is not used. */
    virtual juce::String getStringDescriptorString (short languageId, unsigned char index);

    virtual ReturnStatus open() = 0;
    virtual ReturnStatus close() = 0;

    /** Performs one control transfer on the calling thread: success with the request's
        transferred count set, or a failure code with the count untouched. */
    virtual ReturnStatus sendRequest (UsbRequest& request) = 0;

    /** 0 when the device is open, 1 when it is closed. */
    virtual int getStatus() const = 0;

    /** Takes interface `interfaceNumber` for this program (firmware download needs its DFU
        interface); the device must be open. */
    virtual ReturnStatus claimInterface (int interfaceNumber);

    /** Gives back an interface taken with claimInterface. */
    virtual ReturnStatus releaseInterface (int interfaceNumber);

    /** The facade that clients hold; it lives exactly as long as this implementation. */
    UsbDevice* getFacade() { return &facade; }

private:
    UsbDevice facade{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDeviceImplBase)
};
} // namespace UacLib
