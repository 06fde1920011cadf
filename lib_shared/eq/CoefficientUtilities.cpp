#include "eq/CoefficientUtilities.h"

#include <cmath>

namespace shared::Filter::CoefficientUtilities
{
namespace
{
// 2 pi rounded to float and used as a double, as the client's EQ curve has always drawn it.
constexpr double twoPi = 6.2831854820251465;

double magnitude (double f, double b0, double b1, double b2, double a1, double a2, double fs)
{
    const double w = f * twoPi / fs;
    const double cosW = std::cos (w);
    const double cos2W = std::cos (2.0 * w);

    const double num = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * cosW + 2.0 * b0 * b2 * cos2W;
    const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * cosW + 2.0 * a2 * cos2W;

    // Rounding can leave a numerator with a zero on the unit circle a hair below zero.
    const auto ratio = juce::jmax (0.0f, static_cast<float> (num / den));
    return static_cast<double> (20.0f * std::log10 (std::sqrt (ratio)));
}

int32_t toFixedPoint (double value)
{
    if (std::isnan (value))
        return 0;

    const double scaled = std::ldexp (value, 30);
    const double clamped = juce::jlimit (-2147483648.0, 2147483647.0, scaled);
    return static_cast<int32_t> (clamped);
}
} // namespace

double fequencyMagnitudeFromCoefficients (double f, double a0, double a1, double a2, double b0, double b1, double b2,
                                          double fs)
{
    return magnitude (f, b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0, fs);
}

double fequencyMagnitudeFromCoefficients (double f, const BiquadCoefficients& c, double fs)
{
    return magnitude (f, c[0], c[1], c[2], c[3], c[4], fs);
}

std::array<int32_t, 5> toXmosFixedPointIntFormat (const BiquadCoefficients& c)
{
    return {toFixedPoint (c[0]), toFixedPoint (c[1]), toFixedPoint (c[2]), toFixedPoint (-c[3]), toFixedPoint (-c[4])};
}

std::array<int32_t, 6> toXmosFixedPointIntFormat (const SvfCoefficients& c)
{
    return {toFixedPoint (c[0]), toFixedPoint (c[1]), toFixedPoint (c[2]),
            toFixedPoint (c[3]), toFixedPoint (c[4]), toFixedPoint (c[5])};
}
} // namespace shared::Filter::CoefficientUtilities
