#pragma once

#include "Device/USB/Common/ArrayConverter.h"

#include <cstdint>
#include <vector>

/** The std::vector twin of ArrayConverter: a block of meter levels as the value of a meter
    group, a var array with one int per level, in order. */
template <typename T> struct VectorConverter;

template <> struct VectorConverter<unsigned short>
{
    /** Each 16-bit level zero-extended to an int; an empty vector gives an empty array. */
    static juce::var toVar (const std::vector<uint16_t>& levels)
    {
        return ArrayConverter<unsigned short>::toVar (levels.data(), (int) levels.size());
    }
};
