#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/** The service's folder in the user's application data ("Application Support/Corvane/
    CorvaneDeviceManager") and the rule that turns names from devices and peers into file names
    that stay inside their folder.
*/
class ServiceDataFolder
{
public:
    /** The folder name used for a device tree without a usable name. */
    static const juce::String unknownDeviceName;

    /** The service's own folder; nothing is created on disk. */
    static juce::File get();

    /** `name` made a legal file name (illegal characters, path separators included, dropped);
        nothing when that leaves an empty name, "." or "..". */
    static std::optional<juce::String> toLegalFileName (const juce::String& name);

    /** The folder name of a device: its tree's `name` made legal, or "UNKOWN-DEVICE". */
    static juce::String getDeviceFolderName (const juce::ValueTree& deviceTree);
};
