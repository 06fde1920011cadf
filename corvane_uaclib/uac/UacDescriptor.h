#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
class UsbAudioDevice;

/** One class-specific audio-control descriptor, kept by the audio-device model that built it. */
class UacDescriptor : public UsbDescriptor
{
public:
    /** The UAC2 audio-control descriptor subtypes. */
    enum SubType : uint8_t
    {
        AC_DESCRIPTOR_UNDEFINED = 0,
        HEADER = 1,
        INPUT_TERMINAL = 2,
        OUTPUT_TERMINAL = 3,
        MIXER_UNIT = 4,
        SELECTOR_UNIT = 5,
        FEATURE_UNIT = 6,
        EFFECT_UNIT = 7,
        PROCESSING_UNIT = 8,
        EXTENSION_UNIT = 9,
        CLOCK_SOURCE = 10,
        CLOCK_SELECTOR = 11,
        CLOCK_MULTIPLIER = 12,
        SAMPLE_RATE_CONVERTER = 13
    };

    /** The UAC2 request codes (bRequest). */
    enum RequestType : uint8_t
    {
        CUR = 1,
        RANGE = 2,
        MEM = 3
    };

    /** Copies the bytes; the device reference is the model's device handle. */
    UacDescriptor (UsbAudioDevice* audioDevice, const unsigned char* bytes, unsigned int length);
    UacDescriptor (const UsbDescriptor& generic, UsbAudioDevice* audioDevice);
    UacDescriptor (const UacDescriptor&) = default;
    ~UacDescriptor() override = default;

    UsbAudioDevice* getAudioDevice() const { return audioDevice; }

    /** bDescriptorSubtype; 0 for a descriptor shorter than 3 bytes. */
    uint8_t getSubType() const { return byteAt (2); }
    juce::String getSubTypeString() const { return subTypeToString (getSubType()); }
    static juce::String subTypeToString (int subType);

    /** (data & mask) moved down so the mask's lowest set bit lands on bit 0; 0 for mask 0. */
    static unsigned int shiftBMDataToControl (unsigned int data, unsigned int mask);

    /** The position of the entity's string index: the last byte of every UAC2 entity. */
    virtual unsigned int getStringDescriptorIndexOffset() const { return getLength() - 1; }

    /** The entity's string index: 0 for a header and for an empty descriptor. */
    uint8_t getStringDescriptorIndex() const;

    /** The entity's name as the device returns it; empty for string index 0. */
    juce::String getStringDescriptorString (short languageId) const;

private:
    UsbAudioDevice* audioDevice;
};
} // namespace UacLib
