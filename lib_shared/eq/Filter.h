#pragma once

#include "eq/FilterIds.h"

#include <array>

/** Turns one EQ band (type, frequency, gain, Q) into filter coefficients for the devices' DSP and
    for the client's EQ curve. Pure arithmetic without state; the array forms never allocate.

    Every function here delivers a usable set: a band that cannot be computed (Q of zero or below
    for a type that uses Q, or any result that is not finite) gives the identity filter, so a
    device is never sent garbage and a caller never sees stale or uninitialised values. */
namespace shared::Filter
{
/** b0, b1, b2, a1, a2 of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
using BiquadCoefficients = std::array<double, 5>;

/** m0, m1, m2, a1, a2, a3 of a trapezoidal state-variable filter: a1..a3 drive the two
    integrator states, the output is m0 * input + m1 * band-pass + m2 * low-pass. */
using SvfCoefficients = std::array<double, 6>;

/** Biquad coefficients of one band. fs and f in Hz, gain in dB. */
void calculateBiquadFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q,
                            BiquadCoefficients& coefficients);

/** As above; the var becomes the array [b0, b1, b2, a1, a2]. */
void calculateBiquadFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q,
                            juce::var& coefficients);

/** State-variable coefficients of one band. Types without a state-variable form here (the
    first-order types, band pass, band reject, bypass) give the identity set 1, 0, 0, 0, 0, 0;
    mute gives six zeros. */
void calculateSVFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q,
                        SvfCoefficients& coefficients);

/** As above; the var becomes the array of the six values. */
void calculateSVFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q, juce::var& coefficients);

/** Sets a1, a2 and a3 of a state-variable set from g = tan(pi * f / fs) * q and k = 2 - 2p;
    m0, m1 and m2 are left as they are. */
void svf_core (SvfCoefficients& coefficients, double fs, double f, double p, double q);
} // namespace shared::Filter
