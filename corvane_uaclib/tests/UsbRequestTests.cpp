/*
 * Checks how UsbRequest packs the fields of a USB control-transfer setup packet and how it holds
 * its data block. The tests cover the bmRequestType bit layout, the get and set control factories,
 * and the string-descriptor factory. They also check that data blocks of many sizes, on both sides
 * of inlineCapacity, keep their bytes through copies and moves, with each copy owning its own
 * bytes.
 */
#include "usb/UsbRequest.h"

#include <gtest/gtest.h>

using namespace UacLib;

TEST (UsbRequest, RequestTypeBitsAreMaskedIntoTheirFields)
{
    // 0xA1 is direction bit 0x80, class type 0x20 and interface recipient 0x01.
    EXPECT_EQ (0xA1,
               UsbRequest::buildRequestType (UsbRequest::deviceToHost, UsbRequest::classType, UsbRequest::interface));
    // 0x41 is host-to-device (no direction bit), vendor 0x40 and interface 0x01.
    EXPECT_EQ (0x41,
               UsbRequest::buildRequestType (UsbRequest::hostToDevice, UsbRequest::vendor, UsbRequest::interface));
    // 0x83 is 0x80, standard type 0, and recipient "other" 3.
    EXPECT_EQ (0x83, UsbRequest::buildRequestType (UsbRequest::deviceToHost, UsbRequest::standard, UsbRequest::other));
}

TEST (UsbRequest, ControlFactoriesPutSelectorHighAndChannelLowAsUnsignedBytes)
{
    // Selector 2 and channel (char) 0x85 must give wValue 0x0285: a negative char channel may not
    // sign-extend into the selector byte.
    auto get = UsbRequest::createGetControlRequest (UsbRequest::classType, UsbRequest::interface, 1, (char) 2,
                                                    (char) 0x85, (uint16_t) 0x0F00, 4u);
    EXPECT_EQ (0x0285, get->getWValue());
    EXPECT_EQ (0xA1, get->getBmRequestType());
    EXPECT_EQ (0x0F00, get->getWIndex());
    EXPECT_EQ (4u, get->getDataLength());
    // A get request starts with a zero-filled buffer of the requested length.
    EXPECT_EQ (std::vector<unsigned char> (4, 0), get->getData());

    const unsigned char payload[] = {0xFF, 0x7F};
    // Both bytes are 0xC8, negative as char, so the result 0xC8C8 shows that neither byte spreads
    // sign bits into the other.
    auto set = UsbRequest::createSetControlRequest (UsbRequest::classType, UsbRequest::interface, 1, (char) 0xC8,
                                                    (char) 0xC8, (uint16_t) 0, payload, 2u);
    EXPECT_EQ (0xC8C8, set->getWValue());
    EXPECT_EQ (0x21, set->getBmRequestType());
    EXPECT_EQ (std::vector<unsigned char> (payload, payload + 2), set->getData());
    // No bytes have been transferred yet on a fresh request.
    EXPECT_EQ (0u, set->getLenDone());
}

TEST (UsbRequest, StringDescriptorRequestIsAStandardGetOf255Bytes)
{
    // wValue 0x0303 is descriptor type 3 (string) in the high byte and index 3 in the low byte,
    // and bRequest 6 is GET_DESCRIPTOR.
    auto request = UsbRequest::createStringDescriptorRequest (3, 0x0409);
    EXPECT_EQ (0x80, request->getBmRequestType());
    EXPECT_EQ (6, request->getBRequest());
    EXPECT_EQ (0x0303, request->getWValue());
    EXPECT_EQ (0x0409, request->getWIndex());
    EXPECT_EQ (255u, request->getDataLength());
}

TEST (UsbRequest, DataBlocksOnBothSidesOfTheInlineCapacityKeepTheirBytesAcrossCopies)
{
    // Lengths sit just below, at and just above inlineCapacity, plus empty and large blocks.
    for (const unsigned int length : {0u, 1u, UsbRequest::inlineCapacity - 1, UsbRequest::inlineCapacity,
                                      UsbRequest::inlineCapacity + 1, 255u, 4096u})
    {
        SCOPED_TRACE (length);
        std::vector<unsigned char> bytes (length);

        for (unsigned int i = 0; i < length; ++i)
            bytes[i] = (unsigned char) (i * 7 + 1);

        const UsbRequest get (0xA1, 1, 0x0100, 0x0F00, length);
        EXPECT_EQ (length, get.getDataLength());
        EXPECT_EQ (std::vector<unsigned char> (length, 0), get.getData());

        UsbRequest set (0x21, 1, 0x0100, 0x0F00, bytes.data(), length);
        EXPECT_EQ (bytes, set.getData());

        // A copy owns its block: a transfer that fills one leaves the other as it was.
        auto copy = set;
        auto filled = bytes;

        if (length > 0)
        {
            // Only the copy changes; the original must keep its last byte.
            copy.getDataPtr()[length - 1] ^= 0xFF;
            filled[length - 1] ^= 0xFF;
        }

        EXPECT_EQ (bytes, set.getData());
        EXPECT_EQ (filled, copy.getData());

        // A moved-to request keeps the length and the modified bytes.
        const auto moved = std::move (copy);
        EXPECT_EQ (length, moved.getDataLength());
        EXPECT_EQ (filled, std::vector<unsigned char> (moved.getDataPtr(), moved.getDataPtr() + length));
    }
}
