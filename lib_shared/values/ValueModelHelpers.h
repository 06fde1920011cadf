#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Builders of value-model descriptions. */
namespace shared::ValueModelHelpers
{
/** A new lookup `vm` of int values: one `key` entry per name, valued by its position from 0. */
juce::ValueTree buildLookupVmDescription (const juce::StringArray& names, int vmId);
} // namespace shared::ValueModelHelpers
