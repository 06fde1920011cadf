/*
 * Reads element 0 of a profile command's argument list, either as it is or as a checked slot
 * number, and turns a name into the bytes sent to the device.
 */
#include "Device/USB/Common/ProfileCommandArgument.h"

std::optional<juce::var> ProfileCommandArgument::first (const juce::var& arguments)
{
    if (!arguments.isArray() || arguments.size() == 0)
        return std::nullopt;

    return arguments[0];
}

std::optional<int> ProfileCommandArgument::slot (const juce::var& arguments)
{
    const auto element = first (arguments);

    if (!element)
        return std::nullopt;

    // The range check runs on the 64-bit value before narrowing, so 4294967296 is refused rather
    // than wrapping to slot 0.
    const auto number = (juce::int64) *element;

    if (number < 0 || number > 31)
    {
        juce::Logger::writeToLog ("Invalid profile slot: " + juce::String (number));
        return std::nullopt;
    }

    return (int) number;
}

juce::MemoryBlock ProfileCommandArgument::toDeviceName (const juce::String& name)
{
    const auto utf8 = name.toUTF8();
    return juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes()); // the size counts the NUL
}
