#pragma once

#include "eq/Filter.h"

#include <cstdint>

/** Evaluation and device encoding of filter coefficient sets. */
namespace shared::Filter::CoefficientUtilities
{
/** Magnitude in dB of the biquad (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2) at
    frequency f for sample rate fs. An all-zero numerator (mute) gives minus infinity. */
double fequencyMagnitudeFromCoefficients (double f, double a0, double a1, double a2, double b0, double b1, double b2,
                                          double fs);

/** Magnitude in dB of a stored biquad set (a0 = 1) at frequency f for sample rate fs. */
double fequencyMagnitudeFromCoefficients (double f, const BiquadCoefficients& coefficients, double fs);

/** The five DSP words of a biquad set: b0, b1, b2, -a1, -a2 with 30 fractional bits, saturated
    to the int32 range; a value that is not a number becomes 0. */
std::array<int32_t, 5> toXmosFixedPointIntFormat (const BiquadCoefficients& coefficients);

/** The six DSP words of a state-variable set, in stored order, encoded as above. */
std::array<int32_t, 6> toXmosFixedPointIntFormat (const SvfCoefficients& coefficients);
} // namespace shared::Filter::CoefficientUtilities
