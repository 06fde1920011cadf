#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDevices
{
/** A device of the vendor layer, owned by the layer and driven through vendor control requests.

    Every operation that talks to the device throws DeviceException when the device is not open or
    the transfer fails. Requests are synchronous and are issued from one thread, the owner's. */
class Device
{
public:
    virtual ~Device() = default;

    /** Vendor id in the low 16 bits, product id in the high 16 bits. */
    virtual uint32_t getId() const = 0;

    /** The product string read when the device was found. */
    virtual std::string getProductName() const = 0;

    /** The USB serial-number string read when the device was found. */
    virtual std::string getSerialNumber() const = 0;

    /** The device release number (bcdDevice). */
    virtual uint16_t getVersionNumber() const = 0;

    /** Whether the device is open for requests. */
    virtual bool isOpen() const = 0;

    /** Opens the device and claims its vendor interface; 0 or a negative libusb error code. */
    virtual int open() = 0;

    /** Releases the vendor interface and closes the device, when open. */
    virtual void close() = 0;

    /** Runs a device command with the given bytes; returns the number of bytes sent. */
    virtual int sendCommandMessage (unsigned short command, const unsigned char* data, unsigned long length) = 0;

    /** Writes a vendor parameter; returns the number of bytes sent. */
    virtual int setParameterValue (unsigned char type, unsigned char instance, unsigned char parameterId,
                                   const unsigned char* data, unsigned long length) = 0;

    /** Reads at most `length` bytes of a vendor parameter; returns the number received. */
    virtual int getParameterValue (unsigned char type, unsigned char instance, unsigned char parameterId,
                                   unsigned char* buffer, unsigned long length) = 0;

    /** Reads the next entry of the device's change queue; returns the number of bytes received. */
    virtual int getChanges (unsigned char* buffer, unsigned long length) = 0;

    /** Reads as many 16-bit levels of a meter block as `levels` holds (128 when it is empty) and
        leaves `levels` holding the levels received. */
    virtual void getMeterLevels (unsigned short meterId, std::vector<unsigned short>& levels) = 0;
};
} // namespace CorvaneDevices
