#pragma once

#include "eq/Filter.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The two forms of a band's filter coefficients: the text kept in the tree (a JSON array on one
    line) and the device's words (signed 32-bit little-endian, 30 fractional bits; a biquad's
    feedback coefficients with their signs inverted). */
class FilterCoefficientForms
{
public:
    /** The values as a JSON array on one line, with `maximumDecimalPlaces` as JSON takes it. */
    static juce::String toText (const double* values, size_t count, int maximumDecimalPlaces);

    /** Device words read back as a JSON array on one line, each number written with as many
        digits as it takes to parse back to the very same value, so the text converts back to
        the words it came from. */
    static juce::String toReadBackText (const std::vector<double>& values);

    /** The numbers of a text; nothing when it is empty or not a JSON array. Elements that are
        not numbers count as JSON converts them. */
    static std::optional<std::vector<double>> parse (const juce::String& text);

    /** The 20 device bytes of a biquad set b0, b1, b2, a1, a2 (stored b0, b1, b2, -a1, -a2). */
    static std::vector<uint8_t> toDeviceBytes (const shared::Filter::BiquadCoefficients& coefficients);

    /** The 24 device bytes of a state-variable set, stored in order. */
    static std::vector<uint8_t> toDeviceBytes (const shared::Filter::SvfCoefficients& coefficients);

    /** The first `count` words of `bytes` ÷ 2^30, without sign change. */
    static std::vector<double> fromDeviceBytes (const uint8_t* bytes, size_t count);

    /** The `count` words of a read-back answer of `received` bytes ÷ 2^30: the words that came
        whole, then 0 for every word the answer did not carry. */
    static std::vector<double> fromReceivedBytes (const uint8_t* bytes, size_t received, size_t count);
};
