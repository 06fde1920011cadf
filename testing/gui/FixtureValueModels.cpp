/*
 * Builds one range value-model description. A vm node of type range carries valType and vmId and
 * holds one entry child. The entry always gets min, max and default, and each optional field only
 * when it is not void.
 */
#include "FixtureValueModels.h"

#include "model/IDs.h"

namespace corvane::test
{
namespace IDs = shared::IDs;

juce::ValueTree FixtureValueModels::createRangeDescription (int id, const Range& r)
{
    // The entry node's type is the key identifier, as the value-model service reads it.
    juce::ValueTree entry (IDs::key);
    entry.setProperty (IDs::min, r.min, nullptr);
    entry.setProperty (IDs::max, r.max, nullptr);
    entry.setProperty (IDs::defaultValue, r.defaultValue, nullptr);

    // Void here means the test did not give the field, so the field is left out of the entry.
    if (!r.interval.isVoid())
        entry.setProperty (IDs::interval, r.interval, nullptr);

    if (!r.skew.isVoid())
        entry.setProperty (IDs::skew, r.skew, nullptr);

    if (!r.validChars.isVoid())
        entry.setProperty (IDs::validChars, r.validChars, nullptr);

    if (!r.unit.isVoid())
        entry.setProperty (IDs::displayUnit, r.unit, nullptr);

    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr);
    vm.setProperty (IDs::valType, r.valType, nullptr);
    vm.setProperty (IDs::vmId, id, nullptr);
    vm.appendChild (entry, nullptr);
    return vm;
}
} // namespace corvane::test
