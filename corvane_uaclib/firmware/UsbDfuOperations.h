#pragma once

#include "firmware/UsbClaimedInterface.h"
#include "firmware/UsbDfu.h"
#include "firmware/UsbDfuEnvironment.h"
#include "firmware/UsbDfuStatusReply.h"
#include "usb/UsbInterfaceDescriptor.h"

#include <memory>

namespace UacLib
{
class UsbConfigurationDescriptor;
class UsbDevice;
class UsbDevices;

/** The DFU requests and the device handling of the firmware processes. Every request goes through
    UsbDevice::sendRequest; failures are logged and returned as the request's status. */
class UsbDfuOperations
{
public:
    /** Request numbers of the maker's DFU extension and of the DFU class. */
    static constexpr uint8_t revertRequest = 0xF1;
    static constexpr uint8_t enterDfuRequest = 0xF2;
    static constexpr uint8_t leaveDfuRequest = 0xF3;
    static constexpr uint8_t selectImageRequest = 0xF4;
    static constexpr uint8_t dfuDownloadRequest = 0x01;
    static constexpr uint8_t dfuGetStatusRequest = 0x03;
    static constexpr uint8_t requestTypeOut = 0x21;
    static constexpr uint8_t requestTypeIn = 0xA1;

    /** Reads the device's DFU state. 12 without a usable DFU interface (none, or one that is not
        interface 0), the request's status when it fails, 2 when the reply has fewer than its six
        bytes, else 0. */
    static ReturnStatus getStatusFromDevice (UsbDevice* device, UsbDfu::State& state);

    /** The same, keeping the whole reply. */
    static ReturnStatus getStatusFromDevice (UsbDevice* device, UsbDfuStatusReply& reply);

    /** Asks the device to re-enumerate in DFU mode, waits for it (up to the re-enumeration wait),
        finds it again and claims its interface 0. `device` is the new handle afterwards (null when it did not come
       back). */
    static ReturnStatus enterDfuMode (UsbDevice*& device, std::unique_ptr<UsbClaimedInterface>& interface,
                                      const UsbDfuEnvironment& environment);

    /** Sends the leave request (the device reboots), then in every case lets go of the interface and
        the device; returns the request's status. */
    static ReturnStatus exitDfuMode (UsbDevice* device, std::unique_ptr<UsbClaimedInterface>& interface,
                                     const UsbDfuEnvironment& environment);

    /** The first interface descriptor of the current configuration with class 0xFE and subclass
        0x01 (at least 7 bytes long), or null. */
    static std::unique_ptr<UsbInterfaceDescriptor> findDfuInterface (UsbDevice* device);

    /** The same within `configuration` (null gives null). */
    static std::unique_ptr<UsbInterfaceDescriptor> findDfuInterface (const UsbConfigurationDescriptor* configuration);

    /** The first device of the list with these ids, opened (the result of the open is not
        examined); null when there is none. Call it on the message thread, or through
        `environment`, which takes the look-up there. */
    static UsbDevice* findAndConnect (UsbDevices& devices, short vendorId, short productId);
    static UsbDevice* findAndConnect (const UsbDfuEnvironment& environment, short vendorId, short productId);

    /** Selects the image that the following blocks upgrade. */
    static ReturnStatus selectUpgradeImage (UsbDevice* device, unsigned int index);

    /** Sends one DFU_DNLOAD block (none of the data when `length` is 0). */
    static ReturnStatus downloadBlock (UsbDevice* device, unsigned int blockNumber, const unsigned char* data,
                                       unsigned int length);

    /** Whether the device's DFU interface is interface 0, as in DFU mode. */
    static bool hasDfuInterfaceAtZero (UsbDevice* device);

    /** Waits up to the re-enumeration wait for a device with these ids to be listed in DFU mode,
        and opens it; after the wait, falls back to findAndConnect. Null on a stop request or when
        no such device is listed. */
    static UsbDevice* awaitDeviceInDfuMode (const UsbDfuEnvironment& environment, short vendorId, short productId);

    /** Lets go of a device that is re-enumerating: releases the interface and closes the device
        on the message thread, and only while the list still holds the handle. Empties both. */
    static void releaseDevice (UsbDevice*& device, std::unique_ptr<UsbClaimedInterface>& interface,
                               const UsbDfuEnvironment& environment);
};
} // namespace UacLib
