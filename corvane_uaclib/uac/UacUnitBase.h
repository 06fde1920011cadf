#pragma once

#include "uac/UacDescriptor.h"
#include "usb/ReturnStatus.h"
#include "usb/UsbRequest.h"

#include <memory>

namespace UacLib
{
/** An audio-control entity that answers class requests: every read or write of one of its
    controls (a control selector and a channel of this unit) becomes one class-specific request
    to interface 0, sent through the device handle and waited for.

    Requests: bmRequestType 0xA1 (GET) or 0x21 (SET), bRequest CUR 1 / RANGE 2 / MEM 3,
    wValue = control selector << 8 | channel (both unsigned bytes; MEM: the offset), wIndex =
    unit id << 8. Levels travel as signed 16-bit 1/256 dB. Failures are logged here and returned
    as the status; GET forms that read straight into a buffer leave zeros after a failure. */
class UacUnitBase : public UacDescriptor
{
public:
    using UacDescriptor::UacDescriptor;
    UacUnitBase (const UacUnitBase&) = default;

    /** bUnitID / bTerminalID / bClockID (byte 3); 0 when the descriptor is shorter. */
    uint8_t getId() const { return byteAt (3); }

    ReturnStatus sendGetRequest (RequestType request, char controlSelector, char channel, unsigned char* buffer,
                                 unsigned int length);
    ReturnStatus sendSetRequest (RequestType request, char controlSelector, char channel, const unsigned char* data,
                                 unsigned int length);

    /** Reads 1 byte as a truth value: true only when the request succeeded and the byte is not 0.
        Returns the status as received. */
    ReturnStatus sendGetCurRequest (char controlSelector, char channel, bool& value);

    /** Reads 1 byte; 0 or error (2) on any failure, with the value 0. */
    ReturnStatus sendGetCurRequest (char controlSelector, char channel, unsigned char& value);

    /** Reads a signed 16-bit value; 0 or error (2) on any failure, with the value 0. */
    ReturnStatus sendGetCurRequest (char controlSelector, char channel, short& value);

    /** Reads a signed 32-bit value; missing bytes read as 0. Returns the status as received. */
    ReturnStatus sendGetCurRequest (char controlSelector, char channel, int& value);

    /** Reads a level in decibels; 0 or error (2), with the value left alone after a failure. */
    ReturnStatus sendGetCurRequest (char controlSelector, char channel, double& value);

    /** Reads `length` bytes (zeros after a failure). Returns the status as received. */
    ReturnStatus sendGetCurRequest (char controlSelector, char channel, unsigned char* buffer, unsigned long length);

    ReturnStatus sendSetCurRequest (char controlSelector, char channel, bool value);
    ReturnStatus sendSetCurRequest (char controlSelector, char channel, unsigned char value);
    ReturnStatus sendSetCurRequest (char controlSelector, char channel, short value);
    ReturnStatus sendSetCurRequest (char controlSelector, char channel, int value);

    /** Sends the 32 bits of the single-precision value, unscaled. */
    ReturnStatus sendSetCurRequest (char controlSelector, char channel, float value);

    /** Sends a level in decibels as 1/256 dB, saturated to the 16-bit range. */
    ReturnStatus sendSetCurRequest (char controlSelector, char channel, double value);
    ReturnStatus sendSetCurRequest (char controlSelector, char channel, const unsigned char* data,
                                    unsigned long length);

    /** Reads `length` bytes of the unit's memory from `offset` (zeros after a failure). */
    ReturnStatus sendGetMemRequest (uint16_t offset, unsigned char* buffer, unsigned int length);

    /** Reads memory reporting how many bytes came: only those are copied, the rest of the buffer
        stays as it was; lenDone is 0 unless the transfer succeeded. */
    ReturnStatus sendGetMemRequest (uint16_t offset, unsigned char* buffer, unsigned int length, unsigned int& lenDone);

    ReturnStatus sendSetMemRequest (uint16_t offset, const unsigned char* data, unsigned int length);

    /** The request records alone, not sent. */
    std::unique_ptr<UsbRequest> buildGetRequest (RequestType, char controlSelector, char channel, unsigned char* buffer,
                                                 unsigned int length) const;
    std::unique_ptr<UsbRequest> buildSetRequest (RequestType, char controlSelector, char channel,
                                                 const unsigned char* data, unsigned int length) const;
    std::unique_ptr<UsbRequest> buildGetRequest (RequestType, uint16_t wValue, unsigned char* buffer,
                                                 unsigned int length) const;
    std::unique_ptr<UsbRequest> buildSetRequest (RequestType, uint16_t wValue, const unsigned char* data,
                                                 unsigned int length) const;

    /** The one path to the device: logs and returns error (2) for a null record or a device
        that is not open; otherwise the handle's result, logged when it is a failure. */
    ReturnStatus sendRequest (UsbRequest* request);

private:
    uint16_t wIndex() const { return (uint16_t) (getId() << 8); }
    ReturnStatus sendGet (RequestType, uint16_t wValue, unsigned char* buffer, unsigned int length,
                          unsigned int* lenDone);
    ReturnStatus sendSet (RequestType, uint16_t wValue, const unsigned char* data, unsigned int length);
};

/** The 32 bits of a single-precision value as an unsigned integer, and back. */
unsigned int FloatToUint (float value);
float UintToFloat (unsigned int bits);
} // namespace UacLib
