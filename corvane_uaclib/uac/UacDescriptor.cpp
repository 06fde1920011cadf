/*
 * Wraps a generic USB descriptor together with the audio-device model that owns it, taking the
 * device handle from that model. It provides subtype names, extraction of bitmap control fields,
 * and lookup of the entity's string index and name.
 */
#include "uac/UacDescriptor.h"

#include "uac/UsbAudioDevice.h"
#include "usb/UsbDevice.h"

namespace UacLib
{
namespace
{
UsbDevice* deviceOf (UsbAudioDevice* audioDevice)
{
    // A null model gives a descriptor with a null device.
    return audioDevice != nullptr ? audioDevice->getDevice() : nullptr;
}
} // namespace

UacDescriptor::UacDescriptor (UsbAudioDevice* model, const unsigned char* data, unsigned int length)
    : UsbDescriptor (deviceOf (model), data, length)
    , audioDevice (model)
{
}

UacDescriptor::UacDescriptor (const UsbDescriptor& generic, UsbAudioDevice* model)
    : UsbDescriptor (generic)
    , audioDevice (model)
{
}

juce::String UacDescriptor::subTypeToString (int subType)
{
    static const char* const names[] = {"AC_DESCRIPTOR_UNDEFINED",
                                        "HEADER",
                                        "INPUT_TERMINAL",
                                        "OUTPUT_TERMINAL",
                                        "MIXER_UNIT",
                                        "SELECTOR_UNIT",
                                        "FEATURE_UNIT",
                                        "EFFECT_UNIT",
                                        "PROCESSING_UNIT",
                                        "EXTENSION_UNIT",
                                        "CLOCK_SOURCE",
                                        "CLOCK_SELECTOR",
                                        "CLOCK_MULTIPLIER",
                                        "SAMPLE_RATE_CONVERTER"};

    // Subtypes outside 0 to 13 give INVALID instead of reading past the table.
    if (subType < 0 || subType >= (int) juce::numElementsInArray (names))
        return "INVALID";

    return names[subType];
}

unsigned int UacDescriptor::shiftBMDataToControl (unsigned int data, unsigned int mask)
{
    // Without this guard a zero mask would never reach a set bit, and the loop below would not
    // end.
    if (mask == 0)
        return 0;

    auto value = data & mask;

    // Example: data 0x0E with mask 0x0C keeps 0x0C, and two shifts give 3.
    while ((mask & 1u) == 0)
    {
        mask >>= 1;
        value >>= 1;
    }

    return value;
}

uint8_t UacDescriptor::getStringDescriptorIndex() const
{
    // A zero length is excluded because getLength() - 1 would wrap to a huge offset.
    if (getLength() == 0 || getSubType() == HEADER)
        return 0;

    return byteAt (getStringDescriptorIndexOffset());
}

juce::String UacDescriptor::getStringDescriptorString (short languageId) const
{
    const auto index = getStringDescriptorIndex();

    // Index 0 means the entity has no string, so the device is not asked.
    if (index == 0 || getDevice() == nullptr)
        return {};

    return getDevice()->getStringDescriptorString (languageId, index);
}
} // namespace UacLib
