#pragma once

#include <juce_core/juce_core.h>

/** Turns a block of meter levels into the value of a meter group: a var array with one int per
    level, in order. */
template <typename T> struct ArrayConverter;

template <> struct ArrayConverter<unsigned short>
{
    /** Each 16-bit level zero-extended to an int; an empty block gives an empty array. */
    static juce::var toVar (const juce::Array<unsigned short>& levels)
    {
        juce::Array<juce::var> values;
        values.ensureStorageAllocated (levels.size());

        for (const auto level : levels)
            values.add ((int) level);

        return values;
    }
};
