/*
 * Builds the USB view of one enumeration of a shared simulated DFU device. The constructor turns
 * the device's vendor, product and release numbers, plus the DFU-mode flag, into a device
 * descriptor and a single configuration descriptor. Every later call is forwarded to the shared
 * device together with this enumeration's number. Configuration descriptors are handed out as
 * fresh copies that the caller owns, while the device descriptor stays owned here.
 */
#include "testing/dfu/SimulatedDfuDeviceImpl.h"

#include "testing/dfu/SimulatedDfuDescriptors.h"

namespace corvane::test
{
SimulatedDfuDeviceImpl::SimulatedDfuDeviceImpl (std::shared_ptr<SimulatedDfuDevice> d, int e, bool dfuMode)
    : device (std::move (d))
    , enumeration (e)
{
    const auto deviceBytes = SimulatedDfuDescriptors::deviceDescriptor (device->getVendorId(), device->getProductId(),
                                                                        device->getBcdDevice());
    const auto configurationBytes = SimulatedDfuDescriptors::configurationDescriptor (dfuMode);

    deviceDescriptor = std::make_unique<UacLib::UsbDeviceDescriptor> (getFacade(), deviceBytes.data(),
                                                                      (unsigned int) deviceBytes.size());
    configuration = std::make_unique<UacLib::UsbConfigurationDescriptor> (getFacade(), configurationBytes.data(),
                                                                          (unsigned int) configurationBytes.size());
}

std::unique_ptr<UacLib::UsbConfigurationDescriptor>
SimulatedDfuDeviceImpl::getConfigurationDescriptorAtIndex (unsigned int index) const
{
    // Only index 0 exists, matching getNumConfigurationDescriptors; any other index yields null.
    return index == 0 ? std::make_unique<UacLib::UsbConfigurationDescriptor> (*configuration) : nullptr;
}

std::unique_ptr<UacLib::UsbConfigurationDescriptor> SimulatedDfuDeviceImpl::getCurrentConfigurationDescriptor() const
{
    return std::make_unique<UacLib::UsbConfigurationDescriptor> (*configuration);
}

UacLib::ReturnStatus SimulatedDfuDeviceImpl::open()
{
    const auto result = device->open (enumeration);
    // Once an open has succeeded the flag stays set, even if a later open fails; only close clears
    // it.
    isOpen = isOpen || result == UacLib::ReturnStatus::success;
    return result;
}

UacLib::ReturnStatus SimulatedDfuDeviceImpl::close()
{
    device->close (enumeration);
    // Always reports success and marks the impl closed, whatever the device's close did.
    isOpen = false;
    return UacLib::ReturnStatus::success;
}

UacLib::ReturnStatus SimulatedDfuDeviceImpl::sendRequest (UacLib::UsbRequest& request)
{
    return device->sendRequest (enumeration, request);
}

UacLib::ReturnStatus SimulatedDfuDeviceImpl::claimInterface (int interfaceNumber)
{
    return device->claim (enumeration, interfaceNumber);
}

UacLib::ReturnStatus SimulatedDfuDeviceImpl::releaseInterface (int interfaceNumber)
{
    return device->release (enumeration, interfaceNumber);
}
} // namespace corvane::test
