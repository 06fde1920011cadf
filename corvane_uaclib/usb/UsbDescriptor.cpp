/*
 * Holds a private byte copy of a descriptor and derives its type from those bytes after every
 * construction, copy or reload. Field accessors bounds-check against the copy, so short
 * descriptors read as zeros.
 */
#include "usb/UsbDescriptor.h"

namespace UacLib
{
UsbDescriptor::UsbDescriptor (UsbDevice* sourceDevice, const unsigned char* data, unsigned int length)
    : device (sourceDevice)
{
    init (data, length);
}

UsbDescriptor::UsbDescriptor (const UsbDescriptor& other)
    : bytes (other.bytes)
    , device (other.device)
{
    deriveType();
}

UsbDescriptor& UsbDescriptor::operator= (const UsbDescriptor& other)
{
    bytes = other.bytes;
    device = other.device;
    deriveType();
    return *this;
}

void UsbDescriptor::init (const unsigned char* data, unsigned int length)
{
    // A null pointer or zero length leaves the descriptor empty, with type 0.
    if (data != nullptr && length > 0)
        bytes.assign (data, data + length);
    else
        bytes.clear();

    deriveType();
}

int UsbDescriptor::parseDescriptor (const unsigned char* data, unsigned int length)
{
    if (data == nullptr || length < 2)
        return 1;

    // On either failure the type is left as it was; on success only the type changes, never the
    // held bytes.
    if (data[0] > length)
        return 2;

    type = data[1];
    return 0;
}

void UsbDescriptor::deriveType()
{
    // With bytes {9, 2} only two bytes are held but bLength says 9, so the type is 0.
    type = (bytes.size() >= 2 && bytes.size() >= bytes[0]) ? bytes[1] : 0;
}

uint16_t UsbDescriptor::wordAt (size_t index) const
{
    // With 13 bytes held, index 12 needs bytes 12 and 13, and 14 > 13 returns 0.
    if (index + 2 > bytes.size())
        return 0;

    return (uint16_t) (bytes[index] | (bytes[index + 1] << 8));
}

uint32_t UsbDescriptor::dwordAt (size_t index) const
{
    if (index + 4 > bytes.size())
        return 0;

    return (uint32_t) bytes[index] | ((uint32_t) bytes[index + 1] << 8) | ((uint32_t) bytes[index + 2] << 16) |
           ((uint32_t) bytes[index + 3] << 24);
}
} // namespace UacLib
