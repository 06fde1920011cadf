/*
 * Drives one vendor device through a bus device and, once open, a bus handle. The constructor
 * reads the descriptor, then opens and closes the device briefly to read the product and serial
 * strings. open() takes a handle and claims the vendor interface, and close() releases both. Each
 * request checks for a handle, goes through transfer(), and throws DeviceException on a negative
 * libusb result. The claimed interface number fills wIndex, or its low byte beside the parameter
 * type, so when no interface matched, requests carry interface 0.
 */
#include "UsbDevice.h"

#include "DeviceException.h"

#include <algorithm>
#include <iostream>

namespace CorvaneDevices
{
namespace
{
constexpr const char* notOpenForSet = "Device is not open, failed to send set request";
constexpr const char* notOpenForGet = "Device is not open, failed to send get request";

/** Meter blocks up to this many bytes are read into a buffer on the stack. */
constexpr size_t meterBytesOnStack = 64;

std::string errorName (int error)
{
    return libusb_error_name (error);
}
} // namespace

UsbDevice::UsbDevice (std::unique_ptr<UsbBusDevice> device, bool canDetach)
    : busDevice (std::move (device))
    , canDetachKernelDriver (canDetach)
{
    jassert (busDevice != nullptr);

    libusb_device_descriptor descriptor{};

    // A failed descriptor read throws before anything is opened; the layer's addDevice catches
    // that and tries the device again on the next scan.
    if (busDevice->getDeviceDescriptor (descriptor) != LIBUSB_SUCCESS)
        throw DeviceException ("failed to get device descriptor");

    ids = {descriptor.idVendor, descriptor.idProduct};
    versionNumber = descriptor.bcdDevice;
    // Kept so isSameDevice can tell this device from one re-plugged at the same bus location.
    deviceAddress = busDevice->getDeviceAddress();

    // The strings can only be read through an open handle; the owner opens the device for good.
    if (open() == LIBUSB_SUCCESS)
    {
        // When open returns an error code the strings stay empty and construction still succeeds;
        // an exception from the claim inside open leaves the constructor instead.
        productName = readString (descriptor.iProduct);
        serialNumber = readString (descriptor.iSerialNumber);
        close();
    }

    std::cout << "Device created: " << ids.toString() << std::endl;
}

UsbDevice::~UsbDevice()
{
    close();
    std::cout << "Device destroyed: " << ids.toString() << std::endl;
}

uint32_t UsbDevice::getId() const
{
    // Vendor 0x1234 and product 0xABCD give 0xABCD1234.
    return (uint32_t) ids.vendorId | (uint32_t) ids.productId << 16;
}

std::string UsbDevice::readString (uint8_t index)
{
    if (index == 0)
        return {};

    unsigned char buffer[256] = {};
    const auto length = handle->getStringDescriptorAscii (index, buffer, (int) sizeof (buffer));

    if (length <= 0)
        return {};

    // Ends at the first zero byte within the reported length, clamped to the buffer: a length of
    // 12 with a zero at offset 7 gives 7 characters.
    const auto end = std::find (buffer, buffer + std::min (length, (int) sizeof (buffer)), 0);
    return std::string (reinterpret_cast<const char*> (buffer), (size_t) (end - buffer));
}

int UsbDevice::open()
{
    if (isOpen())
        return LIBUSB_SUCCESS;

    std::unique_ptr<UsbBusHandle> newHandle;
    const auto result = busDevice->open (newHandle);

    if (result != LIBUSB_SUCCESS)
    {
        std::cout << "Failed to open device error: " << errorName (result) << std::endl;
        return result;
    }

    jassert (newHandle != nullptr);
    // Stored before the claim, since claimInterface checks isOpen and talks through this handle.
    handle = std::move (newHandle);

    try
    {
        // Only an exception closes the device: a claim that returns an error code, or finds no
        // matching interface, leaves it open with interfaceClaimed false, and open still reports
        // success.
        claimInterface (vendorInterfaceClass, vendorInterfaceSubClass);
    }
    catch (...)
    {
        // A device whose configuration cannot be read is of no use open: leave it closed, so the
        // owner's next attempt starts afresh.
        close();
        throw;
    }

    return LIBUSB_SUCCESS;
}

void UsbDevice::close()
{
    if (!isOpen())
        return;

    if (interfaceClaimed)
        handle->releaseInterface (claimedInterface);

    interfaceClaimed = false;
    handle.reset();
}

void UsbDevice::selectConfiguration()
{
    // Selecting configuration 0 would unconfigure the device on Linux. A configured device keeps
    // its configuration; an unconfigured one gets its first.
    int current = 0;

    // A failed read of the current configuration also leaves the device as it is.
    if (handle->getConfiguration (current) != LIBUSB_SUCCESS || current != 0)
        return;

    UsbBusConfiguration first;

    if (busDevice->getConfigDescriptor (0, first) == LIBUSB_SUCCESS)
        handle->setConfiguration (first.configurationValue);
}

int UsbDevice::claimInterface (uint8_t interfaceClass, uint8_t interfaceSubClass)
{
    if (!isOpen())
    {
        std::cerr << "Device is not open, failed to claim interface" << std::endl;
        return LIBUSB_ERROR_NO_DEVICE;
    }

    if (canDetachKernelDriver)
        handle->setAutoDetachKernelDriver (true);

    // Runs before the active descriptor is read, so a device found unconfigured has an active
    // configuration to read.
    selectConfiguration();

    UsbBusConfiguration configuration;
    const auto read = busDevice->getActiveConfigDescriptor (configuration);

    if (read != LIBUSB_SUCCESS)
        throw DeviceException ("failed to get configuration descriptor error", errorName (read));

    if (configuration.interfaces.size() < configuration.numInterfaces)
        throw DeviceException ("missing interface for configuration error", errorName (LIBUSB_ERROR_NOT_FOUND));

    int result = LIBUSB_SUCCESS;

    for (size_t i = 0; i < configuration.numInterfaces; ++i)
    {
        for (const auto& setting : configuration.interfaces[i])
        {
            if (setting.interfaceClass != interfaceClass || setting.interfaceSubClass != interfaceSubClass)
                continue;

            const int number = setting.interfaceNumber;

            // A failed detach is only passed over: the claim is still attempted and reports its
            // own error.
            if (handle->kernelDriverActive (number) == 1)
            {
                std::cout << "Kernel Driver Active" << std::endl;

                if (handle->detachKernelDriver (number) == LIBUSB_SUCCESS)
                    std::cout << "Kernel Driver Detached!" << std::endl;
            }

            result = handle->claimInterface (number);
            claimedInterface = (uint8_t) number;

            if (result == LIBUSB_SUCCESS)
                interfaceClaimed = true;
            else
                std::cerr << "failed to claim interface err: " << errorName (result) << std::endl;

            // Only the first matching alternate setting of an interface is claimed, but the outer
            // loop goes on: with vendor interfaces 1 and 3, both are claimed, claimedInterface
            // ends as 3, even if that claim fails, and the result is that of claiming 3.
            break;
        }
    }

    return result;
}

bool UsbDevice::isSameDevice (UsbBusDevice& listed) const
{
    // Only the bus address is compared; the caller has already matched bus and port.
    return listed.getDeviceAddress() == deviceAddress;
}

void UsbDevice::requireOpen (const char* message) const
{
    if (!isOpen())
        throw DeviceException (message);
}

int UsbDevice::transfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned char* data,
                         unsigned long length)
{
    jassert (data != nullptr || length == 0);

    // wLength is 16 bits wide: a longer buffer is filled or sent only up to that, never wrapped.
    const auto wLength = data == nullptr ? (uint16_t) 0 : (uint16_t) std::min (length, 0xFFFFUL);
    return handle->controlTransfer (requestType, request, value, index, data, wLength, timeoutMs);
}

int UsbDevice::sendCommandMessage (unsigned short command, const unsigned char* data, unsigned long length)
{
    requireOpen (notOpenForSet);

    const auto result =
        transfer (requestTypeOut, commandRequest, command, claimedInterface, const_cast<unsigned char*> (data), length);

    if (result < 0)
        throw DeviceException ("failed to send set control request", errorName (result));

    return result;
}

int UsbDevice::setParameterValue (unsigned char type, unsigned char instance, unsigned char parameterId,
                                  const unsigned char* data, unsigned long length)
{
    requireOpen (notOpenForSet);

    // wValue packs parameterId above instance, and wIndex the type above the interface: type 2,
    // instance 1, parameterId 7 on interface 3 give wValue 0x0701 and wIndex 0x0203.
    const auto result = transfer (requestTypeOut, parameterRequest, (uint16_t) (parameterId << 8 | instance),
                                  (uint16_t) (type << 8 | claimedInterface), const_cast<unsigned char*> (data), length);

    if (result < 0)
        throw DeviceException ("failed to send set control request", errorName (result));

    return result;
}

int UsbDevice::getParameterValue (unsigned char type, unsigned char instance, unsigned char parameterId,
                                  unsigned char* buffer, unsigned long length)
{
    requireOpen (notOpenForGet);

    const auto result = transfer (requestTypeIn, parameterRequest, (uint16_t) (parameterId << 8 | instance),
                                  (uint16_t) (type << 8 | claimedInterface), buffer, length);

    if (result < 0)
        throw DeviceException ("getParameterValue() type=" + std::to_string (type) +
                               " instance=" + std::to_string (instance) +
                               " parameterId=" + std::to_string (parameterId) + " failed: " + errorName (result));

    return result;
}

int UsbDevice::getChanges (unsigned char* buffer, unsigned long length)
{
    requireOpen (notOpenForGet);

    // Unlike the other requests, wValue and wIndex are both 0, so no interface is named.
    const auto result = transfer (requestTypeIn, changesRequest, 0, 0, buffer, length);

    if (result < 0)
        throw DeviceException ("failed to send get control request", errorName (result));

    return result;
}

void UsbDevice::getMeterLevels (unsigned short meterId, std::vector<unsigned short>& levels)
{
    requireOpen (notOpenForGet);

    auto count = levels.size();

    if (count == 0)
    {
        std::cout << "GetMeterLevels buffer size not specified, resizing!" << std::endl;
        // 128 levels ask for 256 bytes, more than the stack block, so the default takes heap
        // storage.
        count = defaultMeterLevelCount;
    }

    // The levels arrive little-endian; reading into bytes first keeps `levels` untouched when the
    // transfer fails and the decoding independent of the host's byte order. A block of the size
    // the meters poll every 10 ms is read on the stack; only a long one takes heap storage.
    const auto length = std::min (count * 2, (size_t) 0xFFFE);
    unsigned char shortBlock[meterBytesOnStack];
    std::vector<unsigned char> longBlock;
    auto* bytes = shortBlock;

    // The byte count stays even and within wLength: 40000 levels ask for 65534 bytes. Up to 32
    // levels, 64 bytes, stay on the stack.
    if (length > sizeof (shortBlock))
    {
        longBlock.resize (length);
        bytes = longBlock.data();
    }

    const auto result = transfer (requestTypeIn, meterRequest, meterId, claimedInterface, bytes, length);

    if (result < 0)
        throw DeviceException ("getMeterLevels() id=" + std::to_string (meterId) + " failed: " + errorName (result));

    // An odd byte count drops its last byte, so 7 bytes give 3 levels; a short answer shrinks
    // levels, and the min keeps a reported count within the buffer.
    levels.resize (std::min ((size_t) result, length) / 2);

    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = (unsigned short) (bytes[2 * i] | bytes[2 * i + 1] << 8);
}
} // namespace CorvaneDevices
