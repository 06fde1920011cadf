/*
 * Sorts a reported device tree into one verdict by checking, in order, for an invalid tree, a
 * wrong type, missing versions and incompatible firmware. The first match wins, so an invalid tree
 * counts as gone before its type is looked at.
 */
#include "DeviceUpdatePolicy.h"

#include "model/IDs.h"
#include "profiles/VersionCompatibility.h"

DeviceUpdatePolicy::Verdict DeviceUpdatePolicy::judge (const juce::ValueTree& device)
{
    namespace IDs = shared::IDs;

    if (!device.isValid())
        return Verdict::gone;

    if (!device.hasType (IDs::Device))
    {
        juce::Logger::writeToLog ("WindowManager: a device update of type " + device.getType().toString() +
                                  " is ignored");
        return Verdict::ignored;
    }

    // Both properties must be present; a tree with only one of them still counts as unversioned.
    if (!device.hasProperty (IDs::version) || !device.hasProperty (IDs::minVersion))
        return Verdict::unversioned;

    const auto version = device[IDs::version].toString();
    const auto minimum = device[IDs::minVersion].toString();

    if (!shared::version::isCompatible (version, minimum))
    {
        juce::Logger::writeToLog ("Firmware " + version + " is below the minimum " + minimum);
        return Verdict::firmwareTooOld;
    }

    return Verdict::shown;
}
