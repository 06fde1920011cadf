#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace UacLib
{
class UsbDevice;

/** An owned copy of one USB descriptor, the root of every descriptor class of the library.

    The type is bDescriptorType when the bytes qualify as a descriptor (at least 2 bytes, not
    fewer than bLength), else 0. Accessors of the typed views never read past the held bytes: a
    field that is not held reads as 0. */
class UsbDescriptor
{
public:
    /** Copies `length` bytes; `device` is the handle they came from (not owned, may be null). */
    UsbDescriptor (UsbDevice* device, const unsigned char* bytes, unsigned int length);
    UsbDescriptor (const UsbDescriptor&);
    UsbDescriptor& operator= (const UsbDescriptor&);
    virtual ~UsbDescriptor() = default;

    /** Discards the held bytes and loads a copy of new ones. */
    void init (const unsigned char* bytes, unsigned int length);

    /** Checks a block without keeping it: 1 when shorter than 2 bytes, 2 when bLength exceeds the
        block, else 0 (and the type becomes bDescriptorType). */
    int parseDescriptor (const unsigned char* bytes, unsigned int length);

    int getType() const { return type; }
    const unsigned char* getData() const { return bytes.data(); }
    unsigned int getLength() const { return (unsigned int) bytes.size(); }
    UsbDevice* getDevice() const { return device; }

protected:
    /** The byte at `index`, or 0 when it is not held. */
    uint8_t byteAt (size_t index) const { return index < bytes.size() ? bytes[index] : 0; }

    /** The little-endian 16-bit field at `index`, or 0 unless both bytes are held. */
    uint16_t wordAt (size_t index) const;

    /** The little-endian 32-bit field at `index`, or 0 unless all four bytes are held. */
    uint32_t dwordAt (size_t index) const;

    /** Whether a field ending before `needed` is held. */
    bool holds (size_t needed) const { return bytes.size() >= needed; }

private:
    void deriveType();

    int type = 0;
    std::vector<unsigned char> bytes;
    UsbDevice* device = nullptr;

    JUCE_LEAK_DETECTOR (UsbDescriptor)
};
} // namespace UacLib
