#pragma once

#include "usb/ReturnStatus.h"
#include "usb/UsbRequestFailureLog.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace UacLib
{
class UsbConfigurationDescriptor;
class UsbDeviceDescriptor;
class UsbDeviceImplBase;
class UsbRequest;

/** The handle of one attached USB device that clients hold: a thin facade over the platform
    implementation, which creates and owns it. A UsbDevice* stays valid exactly as long as its
    device is in the device list (UsbDevices). */
class UsbDevice
{
public:
    explicit UsbDevice (UsbDeviceImplBase& implementation)
        : pimpl (implementation)
    {
    }

    uint16_t getVid() const;
    uint16_t getPid() const;

    /** The device's location on the bus as decimal text; stable while it stays in its port. */
    juce::String getUid() const;

    /** bcdDevice of the device descriptor; 0 without one. */
    uint16_t getDeviceReleaseNumber() const;
    juce::String getDeviceReleaseNumberString() const;
    juce::String getProductName() const;
    juce::String getSerialNumber() const;

    /** The device descriptor, owned by the handle; null when none was read. */
    UsbDeviceDescriptor* getUsbDeviceDescriptor() const;

    int getNumConfigurationDescriptors() const;

    /** A copy of configuration descriptor `index`, owned by the caller; null out of range. */
    std::unique_ptr<UsbConfigurationDescriptor> getConfigurationDescriptorAtIndex (int index) const;

    /** A copy of the active configuration's descriptor, or null. */
    std::unique_ptr<UsbConfigurationDescriptor> getCurrentConfigurationDescriptor() const;

    /** The text of string descriptor `index` (empty for 0 or on failure). */
    juce::String getStringDescriptorString (short languageId, unsigned char index) const;

    /** Opens the device for control requests: success, exclusiveAccess (another client holds
        it) or error. */
    ReturnStatus open();
    ReturnStatus close();

    /** 0 while the device is open, 1 while it is closed. */
    int getStatus() const;

    /** Runs the control transfer on the calling thread and returns when it has finished (the
        transfer's own time-out bounds the wait). Requests from several threads take turns, one
        at a time per handle, as the device's control endpoint does; a request sent from inside
        a transfer runs in place. */
    ReturnStatus sendRequest (UsbRequest& request);

    /** The platform implementation, for platform-specific code. */
    UsbDeviceImplBase* getPimpl() const { return &pimpl; }

    /** Where the failures of this device's requests are logged, at most one line a second. */
    UsbRequestFailureLog& getFailureLog() { return failureLog; }

private:
    UsbDeviceImplBase& pimpl;
    UsbRequestFailureLog failureLog;
    std::recursive_mutex turn; ///< held while a transfer runs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDevice)
};
} // namespace UacLib
