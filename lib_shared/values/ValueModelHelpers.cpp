/*
 * Builds a lookup description whose entries number the given names from 0: names Off and On give
 * entries valued 0 and 1, named Off and On.
 */
#include "values/ValueModelHelpers.h"

#include "model/IDs.h"

namespace shared::ValueModelHelpers
{
juce::ValueTree buildLookupVmDescription (const juce::StringArray& names, int vmId)
{
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::lookup, nullptr);
    vm.setProperty (IDs::valType, "i", nullptr);
    // The id is always set, so the repository files the model under it rather than under an
    // automatic one.
    vm.setProperty (IDs::vmId, vmId, nullptr);

    for (int i = 0; i < names.size(); ++i)
    {
        juce::ValueTree entry (IDs::key);
        entry.setProperty (IDs::value, i, nullptr);
        entry.setProperty (IDs::name, names[i], nullptr);
        vm.appendChild (entry, nullptr);
    }

    return vm;
}
} // namespace shared::ValueModelHelpers
