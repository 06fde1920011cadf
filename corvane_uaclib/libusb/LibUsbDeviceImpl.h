#pragma once

#include "bus/UsbBus.h"
#include "bus/UsbBusDevice.h"
#include "libusb/SysfsUsbAttributes.h"
#include "usb/UsbDeviceImplBase.h"

#include <atomic>
#include <memory>
#include <vector>

namespace UacLib
{
/** A USB device handle over libusb.

    Name and descriptors come from sysfs, so nothing is opened to list a device; descriptors are
    read for the maker's devices (vendor 0x6B3E) only. open() claims the audio-control interface
    0, which class requests need. The kernel's audio driver holds that interface on every USB
    Audio Class 2 device: open() then reports exclusive access, unless the user allowed detaching
    the driver (CORVANE_DETACH_AUDIO_DRIVER=1), in which case the driver is detached while the
    device is open and re-attached on close.

    libusb is reached through the vendor layer's bus interface (a UsbBusDevice and the handle it
    opens), so tests drive this class against a simulated bus. A device that has gone (libusb's
    "no device") counts as closed from then on: nothing more is sent to it. */
class LibUsbDeviceImpl : public UsbDeviceImplBase
{
public:
    /** Where a device sits and what it is, as a bus scan finds it. */
    struct Identity
    {
        uint8_t bus = 0;
        uint8_t address = 0;
        std::vector<uint8_t> portPath;
        uint16_t vid = 0;
        uint16_t pid = 0;

        bool sameDeviceAs (const Identity& other) const
        {
            return bus == other.bus && address == other.address && portPath == other.portPath;
        }
    };

    static constexpr uint16_t makerVendorId = 0x6B3E;

    /** The location id of a device: bus << 24, then each port of the path in one nibble from
        bit 20 downward (at most six levels). */
    static uint32_t locationIdFor (uint8_t bus, const std::vector<uint8_t>& portPath);

    /** A handle for `device` (null: one that can never open), keeping the bus session it was
        found on alive for as long as the handle lives. */
    LibUsbDeviceImpl (std::shared_ptr<CorvaneDevices::UsbBus> session,
                      std::unique_ptr<CorvaneDevices::UsbBusDevice> device, Identity identity,
                      const juce::File& sysfsRoot = SysfsUsbAttributes::devicesRoot());
    ~LibUsbDeviceImpl() override;

    const Identity& getIdentity() const { return identity; }

    uint16_t getVid() const override { return identity.vid; }
    uint16_t getPid() const override { return identity.pid; }
    juce::String getUid() const override;
    juce::String getProductName() const override { return productName; }
    UsbDeviceDescriptor* getDeviceDescriptor() const override { return deviceDescriptor.get(); }
    int getNumConfigurationDescriptors() const override { return configurations.size(); }
    std::unique_ptr<UsbConfigurationDescriptor> getConfigurationDescriptorAtIndex (unsigned int index) const override;
    std::unique_ptr<UsbConfigurationDescriptor> getCurrentConfigurationDescriptor() const override;

    ReturnStatus open() override;
    ReturnStatus close() override;
    ReturnStatus sendRequest (UsbRequest& request) override;
    int getStatus() const override { return handle != nullptr && !gone ? 0 : 1; }
    ReturnStatus claimInterface (int interfaceNumber) override;
    ReturnStatus releaseInterface (int interfaceNumber) override;

private:
    static bool mayDetachAudioDriver();
    ReturnStatus failOpen (ReturnStatus result);
    void noteResult (int libusbResult);
    void closeHandle();

    std::shared_ptr<CorvaneDevices::UsbBus> session;
    std::unique_ptr<CorvaneDevices::UsbBusDevice> device;
    Identity identity;
    juce::File sysfsFolder;
    juce::String productName;
    std::unique_ptr<UsbDeviceDescriptor> deviceDescriptor;
    juce::OwnedArray<UsbConfigurationDescriptor> configurations;
    std::unique_ptr<CorvaneDevices::UsbBusHandle> handle;
    std::atomic<bool> gone{false};
    bool driverDetached = false;
    bool reportedDriverHold = false;
    bool reportedNoPermission = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbDeviceImpl)
};
} // namespace UacLib
