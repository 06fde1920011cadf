#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
/** String descriptor 0: the language ids a device offers. Text is read by the device handle
    (UsbDevice::getStringDescriptorString), not decoded here. */
class UsbString : public UsbDescriptor
{
public:
    using LanguageCode = uint16_t;

    using UsbDescriptor::UsbDescriptor;
    explicit UsbString (const UsbDescriptor& generic)
        : UsbDescriptor (generic)
    {
    }

    unsigned int getNumberOfLanguages() const { return getLength() < 2 ? 0 : (getLength() - 2) / 2; }
    LanguageCode getLanguageAtIndex (unsigned int index) const { return wordAt (2 + 2 * (size_t) index); }
    bool isLanguageSupported (LanguageCode code) const;
    juce::String getStringAtIndex (LanguageCode, unsigned int) const { return {}; }
};
} // namespace UacLib
