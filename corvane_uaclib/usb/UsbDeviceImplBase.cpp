/*
 * Supplies the behaviour shared by device handles: the release number derived from the device
 * descriptor, string text fetched through the subclass's sendRequest, and default refusals for
 * interface claims. The string path sends two requests in order. It first reads string descriptor
 * 0 for the language list, then reads the wanted index in the first listed language.
 */
#include "usb/UsbDeviceImplBase.h"
#include "corvane_text/ExternalText.h"

#include <vector>

namespace UacLib
{
UsbDeviceImplBase::UsbDeviceImplBase() = default;
UsbDeviceImplBase::~UsbDeviceImplBase() = default;

uint16_t UsbDeviceImplBase::getDeviceReleaseNumber() const
{
    // A handle with no device descriptor read reports release 0.
    if (auto* descriptor = getDeviceDescriptor())
        return descriptor->getDeviceReleaseNumber();

    return 0;
}

juce::String UsbDeviceImplBase::getDeviceReleaseNumberString() const
{
    if (getDeviceDescriptor() == nullptr)
        return {};

    const auto release = getDeviceReleaseNumber();
    // bcdDevice is shown as three decimal fields, so 0x0213 gives "2.1.3".
    return juce::String (release >> 8) + "." + juce::String ((release >> 4) & 0x0F) + "." +
           juce::String (release & 0x0F);
}

juce::String UsbDeviceImplBase::getStringDescriptorString (short, unsigned char index)
{
    if (index == 0)
        return {};

    // String descriptor 0 lists the device's language ids, and the first one sits at bytes 2 and
    // 3.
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
    std::vector<juce::uint16> codeUnits;

    // Unit 0 is skipped because bytes 0 and 1 hold the length and type. For example, 8 received
    // bytes yield three code units from bytes 2 to 7, and an odd trailing byte is dropped.
    for (unsigned int unit = 1; unit < received / 2; ++unit)
        codeUnits.push_back ((juce::uint16) (bytes[2 * unit] | (bytes[2 * unit + 1] << 8)));

    // A lone surrogate (a high one last of all) would take JUCE's UTF-16 reading past the text.
    return shared::ExternalText::replaceInvalidUtf16 (codeUnits.data(), codeUnits.size(),
                                                      "a USB device (string descriptor)");
}

ReturnStatus UsbDeviceImplBase::claimInterface (int)
{
    // The base refuses, so a handle that can claim interfaces must override this.
    return ReturnStatus::error;
}

ReturnStatus UsbDeviceImplBase::releaseInterface (int)
{
    return ReturnStatus::error;
}
} // namespace UacLib
