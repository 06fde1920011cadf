#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Element 0 of a profile command's argument list, as the commands take it. */
class ProfileCommandArgument
{
public:
    /** Element 0; nothing when the list is not an array or is empty. */
    static std::optional<juce::var> first (const juce::var& arguments);

    /** Element 0 as a slot number 0 to 31; nothing without one, and nothing, logged as
        "Invalid profile slot: " + the number, when it lies outside (a device address built from it
        would reach another slot). */
    static std::optional<int> slot (const juce::var& arguments);

    /** A name's UTF-8 bytes followed by one NUL byte. */
    static juce::MemoryBlock toDeviceName (const juce::String& name);
};
