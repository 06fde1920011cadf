#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::test
{
/** Value-model descriptions for tests that need a model the published trees lack, in the form
    the device service publishes under `VMs`, so that a `shared::ValueModelService` builds them. */
class FixtureValueModels
{
public:
    /** The entries of a range description; void entries are left out. */
    struct Range
    {
        juce::String valType;
        juce::var min, max, defaultValue, interval, skew, unit, validChars;
    };

    /** A range description with that id. */
    static juce::ValueTree createRangeDescription (int vmId, const Range&);
};
} // namespace corvane::test
