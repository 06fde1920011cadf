/*
 * Builds a `vm` description for a float range or an int lookup and registers it at once with the
 * given service, returning the model the service creates. Unlike ValueModelDescription, the
 * range's property set and order come from the fixed Range struct rather than the caller's list.
 */
#include "Device/USB/Common/ValueModelDescriptions.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

std::shared_ptr<shared::ValueModel> ValueModelDescriptions::createRange (shared::ValueModelService& service,
                                                                         const Range& range)
{
    juce::ValueTree key (IDs::key);
    key.setProperty (IDs::min, range.min, nullptr)
        .setProperty (IDs::max, range.max, nullptr)
        .setProperty (IDs::defaultValue, range.defaultValue, nullptr)
        .setProperty (IDs::interval, range.interval, nullptr);

    // skew is written only when present, so a range without one has no skew property at all,
    // rather than a zero skew.
    if (range.skew)
        key.setProperty (IDs::skew, *range.skew, nullptr);

    key.setProperty (IDs::displayUnit, range.displayUnit, nullptr);

    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr).setProperty (IDs::valType, "f", nullptr);
    vm.appendChild (key, nullptr);
    return service.createValueModel (vm);
}

std::shared_ptr<shared::ValueModel>
ValueModelDescriptions::createLookup (shared::ValueModelService& service,
                                      const std::vector<std::pair<int, juce::String>>& entries)
{
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::lookup, nullptr).setProperty (IDs::valType, "i", nullptr);

    // Entries keep the caller's values and order, so values may be sparse, e.g. {(0, "Off"), (5,
    // "On")} gives keys valued 0 and 5.
    for (const auto& [value, name] : entries)
        vm.appendChild (
            juce::ValueTree (IDs::key).setProperty (IDs::value, value, nullptr).setProperty (IDs::name, name, nullptr),
            nullptr);

    return service.createValueModel (vm);
}
