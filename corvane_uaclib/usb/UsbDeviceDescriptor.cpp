/*
 * Formats bcdDevice as its high and low bytes in decimal, joined by a dot.
 */
#include "usb/UsbDeviceDescriptor.h"

namespace UacLib
{
juce::String UsbDeviceDescriptor::getDeviceReleaseNumberString() const
{
    const auto release = getDeviceReleaseNumber();
    return juce::String (release >> 8) + "." + juce::String (release & 0xFF);
}
} // namespace UacLib
