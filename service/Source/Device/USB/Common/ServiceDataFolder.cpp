/*
 * Locates the service's data folder and turns names that come from devices and peers into folder
 * and file names that cannot climb out of their parent.
 */
#include "Device/USB/Common/ServiceDataFolder.h"

#include "model/IDs.h"

const juce::String ServiceDataFolder::unknownDeviceName{"UNKOWN-DEVICE"};

juce::File ServiceDataFolder::get()
{
    const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return juce::File (userData.getFullPathName() + "/Application Support/Corvane/" + "CorvaneDeviceManager");
}

std::optional<juce::String> ServiceDataFolder::toLegalFileName (const juce::String& name)
{
    const auto legal = juce::File::createLegalFileName (name);

    // With separators dropped, "/.." becomes "..", which is refused here, as is a name made only
    // of illegal characters.
    if (legal.isEmpty() || legal == "." || legal == "..")
        return std::nullopt;

    return legal;
}

juce::String ServiceDataFolder::getDeviceFolderName (const juce::ValueTree& deviceTree)
{
    if (deviceTree.hasProperty (shared::IDs::name))
        if (auto legal = toLegalFileName (deviceTree[shared::IDs::name].toString()))
            return *legal;

    return unknownDeviceName;
}
