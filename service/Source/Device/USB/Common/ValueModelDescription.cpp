/*
 * Assembles `vm` ValueTrees for range and lookup value models; nothing is registered here, since
 * callers hand the tree to a value-model service themselves.
 */
#include "Device/USB/Common/ValueModelDescription.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

juce::ValueTree ValueModelDescription::range (const juce::String& valueType, std::initializer_list<Property> properties)
{
    juce::ValueTree key (IDs::key);

    // Properties are set in list order, and that order is the order the key's properties are
    // stored and read in.
    for (const auto& [name, value] : properties)
        key.setProperty (name, value, nullptr);

    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr).setProperty (IDs::valType, valueType, nullptr);
    vm.appendChild (key, nullptr);
    return vm;
}

juce::ValueTree ValueModelDescription::lookup (const juce::StringArray& names)
{
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::lookup, nullptr).setProperty (IDs::valType, "i", nullptr);

    // Values are the array positions, so {"A", "B"} gives keys (0, A) and (1, B); an empty array
    // gives a lookup with no keys.
    for (int i = 0; i < names.size(); ++i)
        vm.appendChild (
            juce::ValueTree (IDs::key).setProperty (IDs::value, i, nullptr).setProperty (IDs::name, names[i], nullptr),
            nullptr);

    return vm;
}
