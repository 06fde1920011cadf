/*
 * Turns control reads and writes into class requests and carries them to the device. Typed helpers
 * encode values little-endian or as decibels into small stack buffers and pass them through
 * sendGetRequest or sendSetRequest into sendGet or sendSet, which build a UsbRequest on the stack.
 * All sends pass through sendRequest, the single place that checks the record and the device and
 * logs failures. The build methods make heap records of the same shape without sending them.
 */
#include "uac/UacUnitBase.h"

#include "uac/DecibelCodec.h"
#include "usb/UsbDevice.h"

#include <cstring>

namespace UacLib
{
namespace
{
constexpr uint8_t classGetType = 0xA1;
constexpr uint8_t classSetType = 0x21;

// Assembles byte i at bit 8i in the unsigned type so no sign extension interferes, then converts
// once. For example, {0x34, 0x12} gives 0x1234, and {0xFF, 0xFF} read as short gives -1.
template <typename Integer> Integer readLittleEndian (const unsigned char* raw)
{
    using Unsigned = std::make_unsigned_t<Integer>;
    Unsigned value = 0;

    for (size_t i = 0; i < sizeof (Integer); ++i)
        value = (Unsigned) (value | ((Unsigned) raw[i] << (8 * i)));

    return (Integer) value;
}

// The inverse, low byte first: 0x1234 as short is written as {0x34, 0x12}, and -1 as int becomes
// four 0xFF bytes.
template <typename Integer> void writeLittleEndian (Integer value, unsigned char* raw)
{
    using Unsigned = std::make_unsigned_t<Integer>;
    const auto bits = (Unsigned) value;

    for (size_t i = 0; i < sizeof (Integer); ++i)
        raw[i] = (unsigned char) (bits >> (8 * i));
}
} // namespace

std::unique_ptr<UsbRequest> UacUnitBase::buildGetRequest (RequestType request, uint16_t wValue, unsigned char*,
                                                          unsigned int length) const
{
    // The record addresses this unit by putting its id in wIndex; for a unit with id 5 that is
    // 0x0500.
    return std::make_unique<UsbRequest> (classGetType, request, wValue, wIndex(), length);
}

std::unique_ptr<UsbRequest> UacUnitBase::buildSetRequest (RequestType request, uint16_t wValue,
                                                          const unsigned char* data, unsigned int length) const
{
    return std::make_unique<UsbRequest> (classSetType, request, wValue, wIndex(), data, length);
}

std::unique_ptr<UsbRequest> UacUnitBase::buildGetRequest (RequestType request, char controlSelector, char channel,
                                                          unsigned char* buffer, unsigned int length) const
{
    return buildGetRequest (request, UsbRequest::controlValue (controlSelector, channel), buffer, length);
}

std::unique_ptr<UsbRequest> UacUnitBase::buildSetRequest (RequestType request, char controlSelector, char channel,
                                                          const unsigned char* data, unsigned int length) const
{
    return buildSetRequest (request, UsbRequest::controlValue (controlSelector, channel), data, length);
}

ReturnStatus UacUnitBase::sendRequest (UsbRequest* request)
{
    // The checks run in order: null record, no device, device status not 0. Only the first two
    // write straight to the JUCE logger; the later failures go through the device's failure log.
    if (request == nullptr)
    {
        juce::Logger::writeToLog ("sendRequest Failed: Cannot build request");
        return ReturnStatus::error;
    }

    auto* usbDevice = getDevice();

    if (usbDevice == nullptr)
    {
        juce::Logger::writeToLog ("sendRequest Failed: Device not open");
        return ReturnStatus::error;
    }

    // A device that has gone fails every poll until it leaves the list: its lines are held to one
    // a second, and a closed one starts no transfer thread at all.
    if (usbDevice->getStatus() != 0)
    {
        usbDevice->getFailureLog().failed ("sendRequest Failed: Device not open");
        return ReturnStatus::error;
    }

    // The device handle performs the transfer; a non-success result is logged with its numeric
    // code and returned unchanged.
    const auto result = usbDevice->sendRequest (*request);

    if (result != ReturnStatus::success)
        usbDevice->getFailureLog().failed (
            juce::String::formatted ("sendRequest Failed, error code: %d\n", (int) result));

    return result;
}

ReturnStatus UacUnitBase::sendGet (RequestType requestType, uint16_t wValue, unsigned char* buffer, unsigned int length,
                                   unsigned int* lenDone)
{
    // On the stack: a poll's request allocates nothing (its data block fits inside it).
    UsbRequest request (classGetType, requestType, wValue, wIndex(), length);
    // sendRequest reports only a status, so what arrived is read from the record afterwards.
    const auto result = sendRequest (&request);

    // With lenDone, only min(lenDone, length) bytes are copied. A 64-byte request that got 10
    // bytes changes just 10 bytes of the buffer, and a failure copies none.
    if (lenDone != nullptr)
    {
        *lenDone = result == ReturnStatus::success ? request.getLenDone() : 0;

        if (buffer != nullptr)
            std::memcpy (buffer, request.getDataPtr(), juce::jmin (*lenDone, length));
    }
    else if (buffer != nullptr && length > 0)
    {
        // Without lenDone, the full length is copied whatever the result, so callers must judge
        // the bytes by the returned status.
        std::memcpy (buffer, request.getDataPtr(), length);
    }

    return result;
}

ReturnStatus UacUnitBase::sendSet (RequestType requestType, uint16_t wValue, const unsigned char* data,
                                   unsigned int length)
{
    UsbRequest request (classSetType, requestType, wValue, wIndex(), data, length);
    return sendRequest (&request);
}

ReturnStatus UacUnitBase::sendGetRequest (RequestType request, char controlSelector, char channel,
                                          unsigned char* buffer, unsigned int length)
{
    // Passing a null lenDone selects sendGet's copy-everything branch.
    return sendGet (request, UsbRequest::controlValue (controlSelector, channel), buffer, length, nullptr);
}

ReturnStatus UacUnitBase::sendSetRequest (RequestType request, char controlSelector, char channel,
                                          const unsigned char* data, unsigned int length)
{
    return sendSet (request, UsbRequest::controlValue (controlSelector, channel), data, length);
}

ReturnStatus UacUnitBase::sendGetCurRequest (char controlSelector, char channel, bool& value)
{
    unsigned char byte = 0;
    const auto result = sendGetRequest (CUR, controlSelector, channel, &byte, 1);
    // Any failure yields false, and the status goes back unchanged, unlike the byte and short
    // readers below that collapse failures to error.
    value = result == ReturnStatus::success && byte != 0;
    return result;
}

ReturnStatus UacUnitBase::sendGetCurRequest (char controlSelector, char channel, unsigned char& value)
{
    unsigned char byte = 0;
    const auto result = sendGetRequest (CUR, controlSelector, channel, &byte, 1);
    value = result == ReturnStatus::success ? byte : 0;
    return result == ReturnStatus::success ? ReturnStatus::success : ReturnStatus::error;
}

ReturnStatus UacUnitBase::sendGetCurRequest (char controlSelector, char channel, short& value)
{
    unsigned char raw[2]{};
    const auto result = sendGetRequest (CUR, controlSelector, channel, raw, 2);
    value = result == ReturnStatus::success ? readLittleEndian<short> (raw) : 0;
    return result == ReturnStatus::success ? ReturnStatus::success : ReturnStatus::error;
}

ReturnStatus UacUnitBase::sendGetCurRequest (char controlSelector, char channel, int& value)
{
    unsigned char raw[4]{};
    const auto result = sendGetRequest (CUR, controlSelector, channel, raw, 4);
    // Decoded whether or not the request succeeded, so the value comes from whatever bytes sendGet
    // copied into raw.
    value = readLittleEndian<int> (raw);
    return result;
}

ReturnStatus UacUnitBase::sendGetCurRequest (char controlSelector, char channel, double& value)
{
    unsigned char raw[2]{};

    if (sendGetRequest (CUR, controlSelector, channel, raw, 2) != ReturnStatus::success)
        return ReturnStatus::error;

    value = DecibelCodec::fromBytes (raw);
    return ReturnStatus::success;
}

ReturnStatus UacUnitBase::sendGetCurRequest (char controlSelector, char channel, unsigned char* buffer,
                                             unsigned long length)
{
    return sendGetRequest (CUR, controlSelector, channel, buffer, (unsigned int) length);
}

ReturnStatus UacUnitBase::sendSetCurRequest (char controlSelector, char channel, bool value)
{
    // A true value always goes out as the byte 1.
    const unsigned char byte = value ? 1 : 0;
    return sendSetRequest (CUR, controlSelector, channel, &byte, 1);
}

ReturnStatus UacUnitBase::sendSetCurRequest (char controlSelector, char channel, unsigned char value)
{
    return sendSetRequest (CUR, controlSelector, channel, &value, 1);
}

// Signed values go out in two's complement, low byte first: -256 becomes {0x00, 0xFF}.
ReturnStatus UacUnitBase::sendSetCurRequest (char controlSelector, char channel, short value)
{
    unsigned char raw[2];
    writeLittleEndian (value, raw);
    return sendSetRequest (CUR, controlSelector, channel, raw, 2);
}

ReturnStatus UacUnitBase::sendSetCurRequest (char controlSelector, char channel, int value)
{
    unsigned char raw[4];
    writeLittleEndian (value, raw);
    return sendSetRequest (CUR, controlSelector, channel, raw, 4);
}

ReturnStatus UacUnitBase::sendSetCurRequest (char controlSelector, char channel, float value)
{
    unsigned char raw[4];
    // FloatToUint keeps the bit pattern, so 1.0f is sent as 0x3F800000, which is the bytes {0x00,
    // 0x00, 0x80, 0x3F}.
    writeLittleEndian (FloatToUint (value), raw);
    return sendSetRequest (CUR, controlSelector, channel, raw, 4);
}

ReturnStatus UacUnitBase::sendSetCurRequest (char controlSelector, char channel, double value)
{
    unsigned char raw[2];
    DecibelCodec::toBytes (value, raw);
    return sendSetRequest (CUR, controlSelector, channel, raw, 2);
}

ReturnStatus UacUnitBase::sendSetCurRequest (char controlSelector, char channel, const unsigned char* data,
                                             unsigned long length)
{
    return sendSetRequest (CUR, controlSelector, channel, data, (unsigned int) length);
}

ReturnStatus UacUnitBase::sendGetMemRequest (uint16_t offset, unsigned char* buffer, unsigned int length)
{
    // With no lenDone here, sendGet copies the full length whatever arrived.
    return sendGet (MEM, offset, buffer, length, nullptr);
}

ReturnStatus UacUnitBase::sendGetMemRequest (uint16_t offset, unsigned char* buffer, unsigned int length,
                                             unsigned int& lenDone)
{
    return sendGet (MEM, offset, buffer, length, &lenDone);
}

ReturnStatus UacUnitBase::sendSetMemRequest (uint16_t offset, const unsigned char* data, unsigned int length)
{
    return sendSet (MEM, offset, data, length);
}

unsigned int FloatToUint (float value)
{
    unsigned int bits;
    // Copying with memcpy reinterprets the bits without breaking the strict aliasing rule, as a
    // pointer cast would.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

float UintToFloat (unsigned int bits)
{
    float value;
    // The inverse of FloatToUint: 0x3F800000 gives 1.0f.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace UacLib
