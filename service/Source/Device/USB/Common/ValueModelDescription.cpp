#include "Device/USB/Common/ValueModelDescription.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

juce::ValueTree ValueModelDescription::floatRange (const Range& range)
{
    return makeRange (range, false);
}

juce::ValueTree ValueModelDescription::intRange (const Range& range)
{
    return makeRange (range, true);
}

juce::ValueTree ValueModelDescription::makeRange (const Range& range, bool asInt)
{
    const auto number = [asInt] (double value) { return asInt ? juce::var ((int) value) : juce::var (value); };

    juce::ValueTree key (IDs::key);
    key.setProperty (IDs::min, number (range.min), nullptr)
        .setProperty (IDs::max, number (range.max), nullptr)
        .setProperty (IDs::defaultValue, number (range.defaultValue), nullptr)
        .setProperty (IDs::interval, number (range.interval), nullptr);

    if (range.skew)
        key.setProperty (IDs::skew, *range.skew, nullptr);

    if (range.displayUnit)
        key.setProperty (IDs::displayUnit, *range.displayUnit, nullptr);

    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr).setProperty (IDs::valType, asInt ? "i" : "f", nullptr);
    vm.appendChild (key, nullptr);
    return vm;
}

juce::ValueTree ValueModelDescription::intLookup (const std::vector<std::pair<int, juce::String>>& entries)
{
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::lookup, nullptr).setProperty (IDs::valType, "i", nullptr);

    for (const auto& [value, name] : entries)
        vm.appendChild (
            juce::ValueTree (IDs::key).setProperty (IDs::value, value, nullptr).setProperty (IDs::name, name, nullptr),
            nullptr);

    return vm;
}
