/*
 * Builds a lookup value model whose keys carry device codes; each entry becomes a key child in the
 * order given.
 */
#include "Device/USB/Common/CodedLookupDescription.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

juce::ValueTree CodedLookupDescription::make (const std::vector<std::pair<int, juce::String>>& entries)
{
    juce::ValueTree vm (IDs::vm);
    // setProperty returns the tree, so the two properties can be chained.
    vm.setProperty (IDs::type, IDs::lookup, nullptr).setProperty (IDs::valType, "i", nullptr);

    for (const auto& [value, name] : entries)
        vm.appendChild (
            juce::ValueTree (IDs::key).setProperty (IDs::value, value, nullptr).setProperty (IDs::name, name, nullptr),
            nullptr);

    return vm;
}
