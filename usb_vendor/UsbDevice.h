#pragma once

#include "Device.h"
#include "VidPid.h"
#include "bus/UsbBusDevice.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace CorvaneDevices
{
/** A device on the bus that passed the layer's filter: its ids and strings, read once when it
    was found, and its vendor requests on the claimed vendor-specific interface. */
class UsbDevice final : public Device
{
public:
    /** Request type of vendor requests to the device (host-to-device, vendor, interface). */
    static constexpr uint8_t requestTypeOut = 0x41;
    /** Request type of vendor requests from the device (device-to-host, vendor, interface). */
    static constexpr uint8_t requestTypeIn = 0xC1;

    /** Vendor request numbers. */
    enum Request : uint8_t
    {
        parameterRequest = 1,
        changesRequest = 3,
        meterRequest = 4,
        commandRequest = 5
    };

    /** Class and subclass of the vendor interface that `open` claims. */
    static constexpr uint8_t vendorInterfaceClass = 0xFF;
    static constexpr uint8_t vendorInterfaceSubClass = 0xFF;

    /** Number of levels asked for when the caller hands in an empty level vector. */
    static constexpr size_t defaultMeterLevelCount = 128;

    /** Takes the bus device over, reads its descriptor (throwing DeviceException when that
        fails), and opens it once to read its product and serial strings. */
    UsbDevice (std::unique_ptr<UsbBusDevice> busDevice, bool canDetachKernelDriver);

    /** Closes the device when open. */
    ~UsbDevice() override;

    uint32_t getId() const override;
    std::string getProductName() const override { return productName; }
    std::string getSerialNumber() const override { return serialNumber; }
    uint16_t getVersionNumber() const override { return versionNumber; }
    bool isOpen() const override { return handle != nullptr; }
    int open() override;
    void close() override;

    int sendCommandMessage (unsigned short command, const unsigned char* data, unsigned long length) override;
    int setParameterValue (unsigned char type, unsigned char instance, unsigned char parameterId,
                           const unsigned char* data, unsigned long length) override;
    int getParameterValue (unsigned char type, unsigned char instance, unsigned char parameterId, unsigned char* buffer,
                           unsigned long length) override;
    int getChanges (unsigned char* buffer, unsigned long length) override;
    void getMeterLevels (unsigned short meterId, std::vector<unsigned short>& levels) override;

    /** The vendor and product id. */
    const VidPid& getIds() const noexcept { return ids; }

    /** Whether this object stands for the device the bus now lists under the same location:
        a device that was re-plugged there has a new address, and this object's handle is dead. */
    bool isSameDevice (UsbBusDevice& listed) const;

    /** The stale flag: set on every known device at the start of a scan, cleared when the scan
        finds the device again. */
    bool isStale() const noexcept { return stale; }
    void setStale (bool isStale) noexcept { stale = isStale; }

    /** Claims every interface that has an alternate setting of this class and subclass; returns
        the result of the last claim (0 when none matched, -4 when the device is not open). */
    int claimInterface (uint8_t interfaceClass, uint8_t interfaceSubClass);

    /** The number of the interface claimed last (0 until a claim). */
    uint8_t getClaimedInterface() const noexcept { return claimedInterface; }

private:
    VidPid ids;
    uint16_t versionNumber = 0;
    std::string productName;
    std::string serialNumber;
    std::atomic<bool> stale{false};
    uint8_t claimedInterface = 0;
    bool interfaceClaimed = false;
    const unsigned int timeoutMs = 1000;
    std::unique_ptr<UsbBusDevice> busDevice;
    std::unique_ptr<UsbBusHandle> handle;
    const bool canDetachKernelDriver;
    uint8_t deviceAddress = 0;

    std::string readString (uint8_t index);
    void selectConfiguration();
    void requireOpen (const char* message) const;
    int transfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned char* data,
                  unsigned long length);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDevice)
};
} // namespace CorvaneDevices
