#pragma once

#include <juce_core/juce_core.h>

/** Turns a block of meter levels into the value of a meter group: a var array with one int per
    level, in order. */
template <typename T> struct ArrayConverter;

template <> struct ArrayConverter<unsigned short>
{
    /** Each 16-bit level zero-extended to an int; an empty block gives an empty array. */
    static juce::var toVar (const juce::Array<unsigned short>& levels) { return toVar (levels.begin(), levels.size()); }

    /** The same from `count` levels in memory, with no copy of them on the way. */
    static juce::var toVar (const unsigned short* levels, int count)
    {
        juce::Array<juce::var> values;
        values.ensureStorageAllocated (count);

        for (int i = 0; i < count; ++i)
            values.add ((int) levels[i]);

        return values;
    }
};
