/*
 * Declares the device-list entry for one enumeration of a simulated DFU device. Identity comes
 * from the shared device, descriptors are built once at construction, and the open state is
 * tracked locally.
 */
#pragma once

#include "testing/dfu/SimulatedDfuDevice.h"
#include "usb/UsbDeviceImplBase.h"

#include <memory>

namespace corvane::test
{
/** One enumeration of a SimulatedDfuDevice, as the device list holds it; dead once the device
    detaches or reboots. */
class SimulatedDfuDeviceImpl final : public UacLib::UsbDeviceImplBase
{
public:
    SimulatedDfuDeviceImpl (std::shared_ptr<SimulatedDfuDevice> device, int enumeration, bool dfuMode);

    uint16_t getVid() const override { return device->getVendorId(); }
    uint16_t getPid() const override { return device->getProductId(); }
    juce::String getUid() const override { return "17039360"; }
    juce::String getProductName() const override { return "Corvane VEXA"; }
    UacLib::UsbDeviceDescriptor* getDeviceDescriptor() const override { return deviceDescriptor.get(); }
    // One configuration, reachable only at index 0.
    int getNumConfigurationDescriptors() const override { return 1; }
    std::unique_ptr<UacLib::UsbConfigurationDescriptor>
    getConfigurationDescriptorAtIndex (unsigned int index) const override;
    std::unique_ptr<UacLib::UsbConfigurationDescriptor> getCurrentConfigurationDescriptor() const override;
    UacLib::ReturnStatus open() override;
    UacLib::ReturnStatus close() override;
    UacLib::ReturnStatus sendRequest (UacLib::UsbRequest& request) override;
    // 0 while open, 1 otherwise, following the isOpen flag that open and close maintain.
    int getStatus() const override { return isOpen ? 0 : 1; }
    UacLib::ReturnStatus claimInterface (int interfaceNumber) override;
    UacLib::ReturnStatus releaseInterface (int interfaceNumber) override;

private:
    // Jointly owned; every forwarded call goes to it.
    std::shared_ptr<SimulatedDfuDevice> device;
    // Passed with every forwarded call; fixed for the impl's lifetime.
    const int enumeration;
    // Owned here; getDeviceDescriptor hands out a raw pointer that is valid only while this impl
    // lives.
    std::unique_ptr<UacLib::UsbDeviceDescriptor> deviceDescriptor;
    std::unique_ptr<UacLib::UsbConfigurationDescriptor> configuration;
    bool isOpen = false;
};
} // namespace corvane::test
