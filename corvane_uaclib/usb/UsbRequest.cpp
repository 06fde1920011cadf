/*
 * Builds control-transfer requests. The constructors size the data block, keeping it inline up to
 * inlineCapacity and putting it on the heap beyond that. The factories compose bmRequestType and
 * wValue before constructing. Set requests copy the caller's bytes into the block, while get
 * requests leave it zero-filled for the reply.
 */
#include "usb/UsbRequest.h"

#include <algorithm>

namespace UacLib
{
UsbRequest::UsbRequest (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                        const unsigned char* bytes, unsigned int dataLength)
    : UsbRequest (requestType, request, value, index, dataLength)
{
    // The delegated constructor has already chosen and sized the block, so getDataPtr points at
    // room for length bytes. A null source leaves the block zeroed.
    if (bytes != nullptr && length > 0)
        std::copy (bytes, bytes + length, getDataPtr());
}

UsbRequest::UsbRequest (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned int dataLength)
    : bmRequestType (requestType)
    , bRequest (request)
    , wValue (value)
    , wIndex (index)
    , length (dataLength)
{
    // A 64-byte block stays in inlineData, while 65 bytes or more go to a zero-filled heapData.
    if (length > inlineCapacity)
        heapData.assign (length, 0);
}

uint8_t UsbRequest::buildRequestType (RequestTransferDirection direction, RequestType type, RequestRecipient recipient)
{
    // Each part is masked to its own bits, so deviceToHost, classType and interface give 0x80 |
    // 0x20 | 0x01 = 0xA1.
    return (uint8_t) ((direction & 0x80) | (type & 0x60) | (recipient & 0x1F));
}

uint16_t UsbRequest::controlValue (char controlSelector, char channel)
{
    // Casting through unsigned char stops a negative char from sign-extending into the other byte:
    // selector 0x02 and channel (char) -1 give 0x02FF.
    return (uint16_t) (((unsigned) (unsigned char) controlSelector << 8) | (unsigned) (unsigned char) channel);
}

std::unique_ptr<UsbRequest> UsbRequest::createGetControlRequest (RequestType type, RequestRecipient recipient,
                                                                 uint8_t request, uint16_t value, uint16_t index,
                                                                 unsigned int length)
{
    return std::make_unique<UsbRequest> (buildRequestType (deviceToHost, type, recipient), request, value, index,
                                         length);
}

std::unique_ptr<UsbRequest> UsbRequest::createSetControlRequest (RequestType type, RequestRecipient recipient,
                                                                 uint8_t request, uint16_t value, uint16_t index,
                                                                 const unsigned char* bytes, unsigned int length)
{
    return std::make_unique<UsbRequest> (buildRequestType (hostToDevice, type, recipient), request, value, index, bytes,
                                         length);
}

std::unique_ptr<UsbRequest> UsbRequest::createGetControlRequest (RequestType type, RequestRecipient recipient,
                                                                 uint8_t request, char controlSelector, char channel,
                                                                 uint16_t index, unsigned int length)
{
    return createGetControlRequest (type, recipient, request, controlValue (controlSelector, channel), index, length);
}

std::unique_ptr<UsbRequest> UsbRequest::createSetControlRequest (RequestType type, RequestRecipient recipient,
                                                                 uint8_t request, char controlSelector, char channel,
                                                                 uint16_t index, const unsigned char* bytes,
                                                                 unsigned int length)
{
    return createSetControlRequest (type, recipient, request, controlValue (controlSelector, channel), index, bytes,
                                    length);
}

std::unique_ptr<UsbRequest> UsbRequest::createStringDescriptorRequest (uint8_t index, uint16_t languageId)
{
    // bmRequestType 0x80 means device-to-host, standard, to the device, and bRequest 6 is
    // GET_DESCRIPTOR. Descriptor type 3 (string) goes in the high byte of wValue and the language
    // in wIndex, and 255 bytes are asked for.
    return std::make_unique<UsbRequest> (0x80, 6, (uint16_t) (0x0300 | index), languageId, 255);
}
} // namespace UacLib
