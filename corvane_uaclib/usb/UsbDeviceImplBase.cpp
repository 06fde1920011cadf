#include "usb/UsbDeviceImplBase.h"

#include <vector>

namespace UacLib
{
UsbDeviceImplBase::UsbDeviceImplBase() = default;
UsbDeviceImplBase::~UsbDeviceImplBase() = default;

uint16_t UsbDeviceImplBase::getDeviceReleaseNumber() const
{
    if (auto* descriptor = getDeviceDescriptor())
        return descriptor->getDeviceReleaseNumber();

    return 0;
}

juce::String UsbDeviceImplBase::getDeviceReleaseNumberString() const
{
    if (getDeviceDescriptor() == nullptr)
        return {};

    const auto release = getDeviceReleaseNumber();
    return juce::String (release >> 8) + "." + juce::String ((release >> 4) & 0x0F) + "." +
           juce::String (release & 0x0F);
}

juce::String UsbDeviceImplBase::getStringDescriptorString (short, unsigned char index)
{
    if (index == 0)
        return {};

    auto languages = UsbRequest::createStringDescriptorRequest (0, 0);

    if (sendRequest (*languages) != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to get langId");
        return {};
    }

    if (languages->getLenDone() < 3)
    {
        juce::Logger::writeToLog ("Could not get langId - lenDone: " + juce::String (languages->getLenDone()));
        return {};
    }

    // The block starts zero-filled, so a three-byte answer reads as its low byte alone.
    const auto* langBytes = languages->getDataPtr();
    const auto languageId = (uint16_t) (langBytes[2] | (langBytes[3] << 8));

    auto text = UsbRequest::createStringDescriptorRequest (index, languageId);

    if (sendRequest (*text) != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to get string descriptor");
        return {};
    }

    const auto received = juce::jmin (text->getLenDone(), text->getDataLength());
    const auto* bytes = text->getDataPtr();
    std::vector<juce::CharPointer_UTF16::CharType> codeUnits;

    for (unsigned int unit = 1; unit < received / 2; ++unit)
    {
        const auto codeUnit = (juce::CharPointer_UTF16::CharType) (bytes[2 * unit] | (bytes[2 * unit + 1] << 8));

        if (codeUnit == 0)
            break;

        codeUnits.push_back (codeUnit);
    }

    codeUnits.push_back (0);
    return juce::String (juce::CharPointer_UTF16 (codeUnits.data()));
}

ReturnStatus UsbDeviceImplBase::claimInterface (int)
{
    return ReturnStatus::error;
}

ReturnStatus UsbDeviceImplBase::releaseInterface (int)
{
    return ReturnStatus::error;
}
} // namespace UacLib
