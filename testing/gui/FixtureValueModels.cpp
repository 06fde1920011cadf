#include "FixtureValueModels.h"

#include "model/IDs.h"
#include "values/ValueModelHelpers.h"

namespace corvane::test
{
namespace IDs = shared::IDs;

const juce::StringArray FixtureValueModels::clockSourceNames{"INTERNAL", "ADAT", "WORD CLOCK", "AoIP"};
const juce::StringArray FixtureValueModels::routerSourceNames{"OFF",   "ANALOG 1",  "ANALOG 2", "DAW 1",
                                                              "DAW 2", "OPTICAL 1", "OPTICAL 2"};
const juce::StringArray FixtureValueModels::filterTypeNames{
    "LP - 1st Order",        "LP - 2nd Order",          "HP - 1st Order",
    "HP - 2nd Order",        "LS - 1st Order",          "LS - 2nd Order",
    "HS - 1st Order",        "HS - 2nd Order",          "Parametric",
    "Band Pass - 2nd Order", "Band Reject - 2nd Order", "Bypass",
    "All Pass - 1st Order",  "All Pass - 2nd Order",    "Mute"};

namespace
{
juce::ValueTree range (int id, const FixtureValueModels::Range& r)
{
    return FixtureValueModels::createRangeDescription (id, r);
}

juce::ValueTree lookup (int id, const juce::StringArray& names)
{
    return shared::ValueModelHelpers::buildLookupVmDescription (names, id);
}

const juce::String text = "N4juce6StringE";
const juce::String upperCaseNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_";
} // namespace

juce::ValueTree FixtureValueModels::createRangeDescription (int id, const Range& r)
{
    juce::ValueTree entry (IDs::key);
    entry.setProperty (IDs::min, r.min, nullptr);
    entry.setProperty (IDs::max, r.max, nullptr);
    entry.setProperty (IDs::defaultValue, r.defaultValue, nullptr);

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

juce::ValueTree FixtureValueModels::createDescription (Id id)
{
    switch (id)
    {
        case onOff:
            return lookup (id, {"OFF", "ON"});
        case masterVolume:
            return range (id, {"f", -100.0, 0.0, -30.0, 0.5, {}, "dB", {}});
        case headphoneVolume:
            return range (id, {"i", -100, 0, -40, 1, {}, "dB", {}});
        case trim:
            return range (id, {"f", -12.0, 12.0, 0.0, 0.1, {}, "dB", {}});
        case delay:
            return range (id, {"f", 0.0, 30.0, 0.0, 0.01, {}, "ms", {}});
        case dimAttenuation:
            return range (id, {"f", -40.0, 0.0, -20.0, 1.0, {}, "dB", {}});
        case referenceVolume:
            return range (id, {"f", -60.0, 0.0, -20.0, 0.5, {}, "dB", {}});
        case functionKeyMode:
            return lookup (id, {"NONE", "SOLO", "MUTE"});
        case clockSource:
            return lookup (id, clockSourceNames);
        case clockStatus:
            return range (id, {"i", 0, 2, 0, 1, {}, {}, {}});
        case filterType:
            return lookup (id, filterTypeNames);
        case frequency:
            return range (id, {"i", 20, 20000, 1000, 1, 0.25, "Hz", {}});
        case gain:
            return range (id, {"f", -12.0, 12.0, 0.0, 0.1, {}, "dB", {}});
        case quality:
            return range (id, {"f", 0.5, 12.0, 2.0, 0.01, {}, "", {}});
        case crossover:
            return range (id, {"i", 30, 500, 100, 1, 0.75, "Hz", {}});
        case crossoverAttenuation:
            return range (id, {"f", -10.0, 0.0, 0.0, 0.1, {}, "dB", {}});
        case visibleBands:
            return range (id, {"i", 0, 16, 8, 1, {}, {}, {}});
        case compactVisibleBands:
            return range (id, {"i", 0, 6, 4, 1, {}, {}, {}});
        case coefficients:
            return range (id, {text, 0, 186, "", {}, {}, "", {}});
        case routerSource:
            return lookup (id, routerSourceNames);
        case profileName:
            return range (id, {text, 1, 31, "NEW PROFILE", {}, {}, {}, upperCaseNameChars});
        case profileIndex:
            return range (id, {"i", 0, 31, 0, 1, {}, {}, {}});
        case currentProfile:
            return range (id, {"i", -1, 31, 0, 1, {}, {}, {}});
        case inputGain:
            return range (id, {"f", 0.0, 60.0, 0.0, 1.0, {}, "dB", {}});
        case pan:
            return range (id, {"i", -100, 100, 0, 1, {}, {}, {}});
        case mixVolume:
            return range (id, {"f", -100.0, 6.0, 0.0, 0.5, {}, "dB", {}});
        case renderer:
            return lookup (id, {"NONE", "DOLBY"});
        case rendererTarget:
            return lookup (id, {"LOCAL", "CUSTOM"});
        case customTarget:
            return range (id, {text, 0, 64, "", {}, {}, {}, "0123456789."});
        case monitoringFormat:
            return lookup (id, {"2.0", "5.1", "7.1.4"});
        case focusWindow:
            return range (id, {"i", 0, 2, 0, 1, {}, {}, {}});
        case numIds:
            break;
    }

    jassertfalse;
    return {};
}

juce::ValueTree FixtureValueModels::createDescriptions()
{
    juce::ValueTree vms (IDs::VMs);

    for (int id = 0; id < numIds; ++id)
        vms.appendChild (createDescription ((Id) id), nullptr);

    return vms;
}
} // namespace corvane::test
