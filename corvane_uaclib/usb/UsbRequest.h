#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace UacLib
{
/** One control transfer on a device's default pipe: the setup packet, the data block and, once
    the transfer has run, the number of bytes that moved.

    For a device-to-host request the data block starts zero-filled and receives the reply; for a
    host-to-device request it holds the bytes to send. Its size is the transfer's wLength. A block
    of up to `inlineCapacity` bytes (every control value and meter block a poll reads) lives in the
    request itself, so a request built on the stack allocates nothing. */
class UsbRequest
{
public:
    enum RequestTransferDirection : uint8_t
    {
        hostToDevice = 0x00,
        deviceToHost = 0x80
    };

    enum RequestType : uint8_t
    {
        standard = 0x00,
        classType = 0x20,
        vendor = 0x40
    };

    enum RequestRecipient : uint8_t
    {
        device = 0,
        interface = 1,
        endpoint = 2,
        other = 3
    };

    /** The largest data block kept inside the request; a longer one goes to the heap. */
    static constexpr unsigned int inlineCapacity = 64;

    /** A request whose data block is a copy of `length` bytes of `data`. */
    UsbRequest (uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex, const unsigned char* data,
                unsigned int length);

    /** A request whose data block is `length` zero bytes. */
    UsbRequest (uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex, unsigned int length);

    /** The bmRequestType byte for a direction, a type and a recipient. */
    static uint8_t buildRequestType (RequestTransferDirection, RequestType, RequestRecipient);

    /** A device-to-host request with a zero-filled data block of `length` bytes. */
    static std::unique_ptr<UsbRequest> createGetControlRequest (RequestType, RequestRecipient, uint8_t bRequest,
                                                                uint16_t wValue, uint16_t wIndex, unsigned int length);

    /** A host-to-device request carrying a copy of `length` bytes of `data`. */
    static std::unique_ptr<UsbRequest> createSetControlRequest (RequestType, RequestRecipient, uint8_t bRequest,
                                                                uint16_t wValue, uint16_t wIndex,
                                                                const unsigned char* data, unsigned int length);

    /** As createGetControlRequest, with wValue = controlSelector << 8 | channel (both unsigned). */
    static std::unique_ptr<UsbRequest> createGetControlRequest (RequestType, RequestRecipient, uint8_t bRequest,
                                                                char controlSelector, char channel, uint16_t wIndex,
                                                                unsigned int length);

    /** As createSetControlRequest, with wValue = controlSelector << 8 | channel (both unsigned). */
    static std::unique_ptr<UsbRequest> createSetControlRequest (RequestType, RequestRecipient, uint8_t bRequest,
                                                                char controlSelector, char channel, uint16_t wIndex,
                                                                const unsigned char* data, unsigned int length);

    /** A standard GET_DESCRIPTOR request for string descriptor `index` in the given language. */
    static std::unique_ptr<UsbRequest> createStringDescriptorRequest (uint8_t index, uint16_t languageId);

    /** wValue of an audio-class control: the selector in the high byte, the channel in the low. */
    static uint16_t controlValue (char controlSelector, char channel);

    uint8_t getDirection() const { return (uint8_t) (bmRequestType & 0x80); }
    uint8_t getBmRequestType() const { return bmRequestType; }
    uint8_t getBRequest() const { return bRequest; }
    uint16_t getWValue() const { return wValue; }
    uint16_t getWIndex() const { return wIndex; }

    /** The data block itself, for the transfer to fill or read. */
    unsigned char* getDataPtr() { return length <= inlineCapacity ? inlineData.data() : heapData.data(); }
    const unsigned char* getDataPtr() const { return length <= inlineCapacity ? inlineData.data() : heapData.data(); }

    /** A copy of the data block. */
    std::vector<unsigned char> getData() const { return {getDataPtr(), getDataPtr() + length}; }
    unsigned int getDataLength() const { return length; }

    unsigned int getLenDone() const { return lenDone; }
    void setLenDone (unsigned int n) { lenDone = n; }

private:
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    unsigned int length;
    std::array<unsigned char, inlineCapacity> inlineData{}; ///< the block while it fits
    std::vector<unsigned char> heapData;                    ///< the block when it does not
    unsigned int lenDone = 0;

    JUCE_LEAK_DETECTOR (UsbRequest)
};
} // namespace UacLib
