/*
 * Claims a device interface for class requests and wraps the claim in a handle that only claim can
 * create. Both findAndOpenInterface overloads work out an interface number and call claim. claim
 * opens the device when needed, claims the interface through the device's implementation and fills
 * the handle. closeInterface releases the same number through the same device.
 */
#include "firmware/UsbClaimedInterface.h"

#include "usb/UsbConfigurationDescriptor.h"
#include "usb/UsbDevice.h"
#include "usb/UsbDeviceImplBase.h"
#include "usb/UsbInterfaceDescriptor.h"

namespace UacLib
{
UsbClaimedInterface::UsbClaimedInterface (UsbDevice* d, int number)
    : device (d)
    , interfaceNumber (number)
{
}

ReturnStatus UsbClaimedInterface::claim (UsbDevice* device, int number, std::unique_ptr<UsbClaimedInterface>& handle)
{
    // Class requests to an interface need the device open and the interface claimed.
    if (device->getStatus() != 0 && device->open() != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Could not open interface");
        return ReturnStatus::error;
    }

    if (device->getPimpl()->claimInterface (number) != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Could not open interface");
        return ReturnStatus::error;
    }

    // A handle is made only here, after the claim has succeeded; on failure the passed handle is
    // left as it was.
    handle.reset (new UsbClaimedInterface (device, number));
    return ReturnStatus::success;
}

ReturnStatus UsbClaimedInterface::findAndOpenInterface (UsbDevice* device, unsigned int index,
                                                        std::unique_ptr<UsbClaimedInterface>& handle)
{
    auto configuration = device != nullptr ? device->getCurrentConfigurationDescriptor() : nullptr;

    if (configuration == nullptr)
    {
        juce::Logger::writeToLog ("Could not open interface");
        return ReturnStatus::error;
    }

    juce::OwnedArray<UsbInterfaceDescriptor> settings;
    configuration->getInterfaceDescriptors (settings);
    unsigned int position = 0;

    for (auto* setting : settings)
    {
        if (setting->getAlternateSetting() != 0)
            continue;

        // Only alternate setting 0 is counted, so each interface counts once. With interface 0
        // (settings 0 and 1) and interface 1, index 1 selects interface 1.
        if (position++ == index)
            return claim (device, setting->getInterfaceNumber(), handle);
    }

    juce::Logger::writeToLog ("Could not open interface");
    return ReturnStatus::error;
}

ReturnStatus UsbClaimedInterface::findAndOpenInterface (UsbDevice* device, const UsbInterfaceDescriptor* descriptor,
                                                        std::unique_ptr<UsbClaimedInterface>& handle)
{
    if (device == nullptr)
    {
        juce::Logger::writeToLog ("Could not open interface");
        return ReturnStatus::error;
    }

    // bInterfaceNumber is the third byte of an interface descriptor, so a shorter descriptor, or
    // none at all, falls back to interface 0.
    const int number = descriptor != nullptr && descriptor->getLength() >= 3 ? descriptor->getInterfaceNumber() : 0;
    return claim (device, number, handle);
}

ReturnStatus UsbClaimedInterface::closeInterface (std::unique_ptr<UsbClaimedInterface>& handle)
{
    if (handle == nullptr)
        return ReturnStatus::success;

    if (handle->device->getPimpl()->releaseInterface (handle->interfaceNumber) != ReturnStatus::success)
        juce::Logger::writeToLog ("Failed to close interface");

    // The handle is emptied even when the release failed. The class has no destructor of its own,
    // so only this call releases the claim.
    handle.reset();
    return ReturnStatus::success;
}
} // namespace UacLib
