#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::test
{
/** The value models of the test device trees: fixed ids and `vm` descriptions in the form the
    device service publishes under `VMs`, so that a `shared::ValueModelService` rebuilds them. */
class FixtureValueModels
{
public:
    enum Id
    {
        onOff = 0, // the device's common on/off model
        masterVolume,
        headphoneVolume,
        trim,
        delay,
        dimAttenuation,
        referenceVolume,
        functionKeyMode,
        clockSource,
        clockStatus,
        filterType,
        frequency,
        gain,
        quality,
        crossover,
        crossoverAttenuation,
        visibleBands,
        compactVisibleBands,
        coefficients,
        routerSource,
        profileName,
        profileIndex,
        currentProfile,
        inputGain,
        pan,
        mixVolume,
        renderer,
        rendererTarget,
        customTarget,
        monitoringFormat,
        focusWindow,
        numIds
    };

    /** The entries of a range description; void entries are left out. */
    struct Range
    {
        juce::String valType;
        juce::var min, max, defaultValue, interval, skew, unit, validChars;
    };

    /** A range description with that id, for models the fixture trees lack. */
    static juce::ValueTree createRangeDescription (int vmId, const Range&);

    /** The `VMs` tree with one description per id, in id order. */
    static juce::ValueTree createDescriptions();

    /** The description of one model (type "range" or "lookup", "valType", "vmId", entries). */
    static juce::ValueTree createDescription (Id);

    /** The names of the clock-source lookup, by value: "INTERNAL", "ADAT", "WORD CLOCK", "AoIP". */
    static const juce::StringArray clockSourceNames;

    /** The names of the router-source lookup, by value. */
    static const juce::StringArray routerSourceNames;

    /** The names of the filter types, by code. */
    static const juce::StringArray filterTypeNames;
};
} // namespace corvane::test
