/*
 * Reads what the kernel publishes in sysfs about a USB device, without opening it. The folder name
 * is built from bus and port path. The product file is cleaned and trimmed, and the raw
 * descriptors file is split into the 18-byte device descriptor and the configuration blocks that
 * follow.
 */
#include "libusb/SysfsUsbAttributes.h"
#include "corvane_text/ExternalText.h"

namespace UacLib
{
namespace
{
constexpr size_t deviceDescriptorLength = 18;
} // namespace

juce::String SysfsUsbAttributes::folderName (uint8_t bus, const std::vector<uint8_t>& portPath)
{
    // Example: bus 1 with ports {2, 3} gives "1-2.3"; an empty path gives "usb1".
    if (portPath.empty())
        return "usb" + juce::String (bus);

    juce::StringArray ports;

    for (auto port : portPath)
        ports.add (juce::String (port));

    return juce::String (bus) + "-" + ports.joinIntoString (".");
}

juce::String SysfsUsbAttributes::readProductName (const juce::File& folder)
{
    juce::MemoryBlock bytes;
    folder.getChildFile ("product").loadFileAsData (bytes);
    const auto name =
        shared::ExternalText::replaceInvalid (bytes.getData(), bytes.getSize(), "a USB device (product name)")
            .trimEnd();
    return name.isEmpty() ? juce::String ("Unknown Device") : name;
}

bool SysfsUsbAttributes::readDescriptors (const juce::File& folder, std::vector<uint8_t>& deviceDescriptor,
                                          std::vector<std::vector<uint8_t>>& configurations)
{
    // The kernel sizes this attribute for the largest block it could hold, not for what it
    // holds: read to the end instead of trusting the file's size.
    juce::FileInputStream in (folder.getChildFile ("descriptors"));

    if (!in.openedOk())
        return false;

    juce::MemoryBlock block;
    in.readIntoMemoryBlock (block);
    return splitDescriptors (block, deviceDescriptor, configurations);
}

bool SysfsUsbAttributes::splitDescriptors (const juce::MemoryBlock& block, std::vector<uint8_t>& deviceDescriptor,
                                           std::vector<std::vector<uint8_t>>& configurations)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const auto size = block.getSize();

    deviceDescriptor.clear();
    configurations.clear();

    if (size < deviceDescriptorLength)
        return false;

    deviceDescriptor.assign (bytes, bytes + deviceDescriptorLength);

    for (size_t offset = deviceDescriptorLength; offset + 4 <= size;)
    {
        // wTotalLength is little-endian at bytes 2 and 3 of each configuration block. The loop
        // needs four bytes left to read it.
        const size_t totalLength = bytes[offset + 2] | (bytes[offset + 3] << 8);

        if (totalLength < 4)
            break;

        // Example: 20 bytes remain but wTotalLength says 32, so the last block keeps those 20
        // bytes and ends the loop.
        const auto length = std::min (totalLength, size - offset);
        configurations.emplace_back (bytes + offset, bytes + offset + length);
        offset += length;
    }

    return true;
}

int SysfsUsbAttributes::readActiveConfiguration (const juce::File& folder)
{
    // An empty or non-numeric file parses as 0.
    return folder.getChildFile ("bConfigurationValue").loadFileAsString().trim().getIntValue();
}
} // namespace UacLib
