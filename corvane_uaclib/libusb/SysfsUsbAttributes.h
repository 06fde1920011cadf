#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace UacLib
{
/** What the kernel publishes about a USB device in sysfs: its raw descriptors and its product
    string. Reading them needs no access to the device itself, so a device that another driver
    holds, or that this user may not open, still shows its name and its audio units. */
class SysfsUsbAttributes
{
public:
    /** The kernel's folder of every USB device. */
    static juce::File devicesRoot() { return juce::File ("/sys/bus/usb/devices"); }

    /** The folder name of a device: "<bus>-<port>.<port>..." ("usb<bus>" for a root hub). */
    static juce::String folderName (uint8_t bus, const std::vector<uint8_t>& portPath);

    /** The product string, or "Unknown Device" when the device has none. */
    static juce::String readProductName (const juce::File& folder);

    /** Splits the "descriptors" file: the device descriptor, then every configuration block
        (each wTotalLength bytes). A block that claims more bytes than remain keeps what is
        there; a block too short to say its length ends the list. Returns false when the file
        cannot be read or holds no device descriptor. */
    static bool readDescriptors (const juce::File& folder, std::vector<uint8_t>& deviceDescriptor,
                                 std::vector<std::vector<uint8_t>>& configurations);

    /** Splits a descriptors block as readDescriptors does. */
    static bool splitDescriptors (const juce::MemoryBlock& block, std::vector<uint8_t>& deviceDescriptor,
                                  std::vector<std::vector<uint8_t>>& configurations);

    /** bConfigurationValue of the active configuration; 0 when unconfigured or unknown. */
    static int readActiveConfiguration (const juce::File& folder);
};
} // namespace UacLib
