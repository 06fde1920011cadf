/*
 * Turns one EQ band into biquad or state-variable coefficients without any shared state. The
 * public functions first reject a missing or non-positive Q for the types that divide by it. They
 * then route the band to the single-precision biquad table, the double-precision first-order high
 * shelf or the double-precision state-variable forms. Any set containing NaN or infinity is
 * replaced by the identity. The var overloads compute into a fixed array and copy it into a var
 * array in stored order.
 */
#include "eq/Filter.h"

#include <cmath>

namespace shared::Filter
{
namespace
{
// b0 = 1 with every other term 0 gives H(z) = 1, the fallback for bands that cannot be computed or
// have no form here.
constexpr BiquadCoefficients biquadIdentity{1.0, 0.0, 0.0, 0.0, 0.0};
// m0 = 1 passes the input straight through while m1 = m2 = 0 ignore both integrator states, so the
// response is flat.
constexpr SvfCoefficients svfIdentity{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};

// Single-precision pi and 2 pi: the biquad forms are evaluated in float, and changing the constants
// would shift every coefficient the devices and the EQ curve have always been given.
constexpr float piFloat = 3.1415927f;
constexpr float twoPiFloat = 6.2831855f;

// These six types divide by q, so both calculate functions check q before reaching any of them.
bool usesQ (FilterIds::FilterTypeId type)
{
    return type == FilterIds::lowPass2ndOrder || type == FilterIds::highPass2ndOrder ||
           type == FilterIds::lowShelf2ndOrder || type == FilterIds::highShelf2ndOrder ||
           type == FilterIds::parametric || type == FilterIds::allPass2ndOrder;
}

// One NaN or infinity anywhere makes the caller discard the whole set for the identity.
template <size_t N> bool allFinite (const std::array<double, N>& values)
{
    for (auto v : values)
        if (!std::isfinite (v))
            return false;

    return true;
}

template <size_t N> juce::var coefficientsToVar (const std::array<double, N>& values)
{
    juce::Array<juce::var> array;

    for (auto v : values)
        array.add (v);

    return juce::var (array);
}

/** The filters that the biquad table evaluates in single precision. */
BiquadCoefficients computeBiquadInFloat (float fs, FilterIds::FilterTypeId type, float f, float gain, float q)
{
    // K = tan(pi f / fs) is the bilinear prewarp; f = fs / 4 gives K = 1, and the first-order low
    // pass then yields n = 0.5, b0 = b1 = 0.5, a1 = 0.
    const float K = std::tan ((f * piFloat) / fs);
    const float K2 = K * K;
    const float v40 = exp10f (gain / 40.0f);
    const float v80 = exp10f (gain / 80.0f);
    const float a20 = exp10f (gain / 20.0f);

    // Each value is rounded to float before being widened, so the stored doubles carry only single
    // precision.
    auto widen = [] (float b0, float b1, float b2, float a1, float a2) {
        return BiquadCoefficients{b0, b1, b2, a1, a2};
    };

    switch (type)
    {
        case FilterIds::lowPass1stOrder:
        {
            const float n = 1.0f / (1.0f + K);
            return widen (K * n, K * n, 0.0f, (K - 1.0f) * n, 0.0f);
        }
        case FilterIds::lowPass2ndOrder:
        {
            const float n = 1.0f / (1.0f + K / q + K2);
            return widen (K2 * n, 2.0f * K2 * n, K2 * n, 2.0f * (K2 - 1.0f) * n, (1.0f - K / q + K2) * n);
        }
        case FilterIds::highPass1stOrder:
        {
            const float n = 1.0f / (1.0f + K);
            return widen (n, -n, 0.0f, (K - 1.0f) * n, 0.0f);
        }
        case FilterIds::highPass2ndOrder:
        {
            const float n = 1.0f / (1.0f + K / q + K2);
            return widen (n, -2.0f * n, n, 2.0f * (K2 - 1.0f) * n, (1.0f - K / q + K2) * n);
        }
        // With gain 0, v40 = 1, so b0 = (1 + K) n = 1 and b1 = (K - 1) n = a1: the numerator
        // equals the denominator and the shelf is flat.
        case FilterIds::lowShelf1stOrder:
        {
            const float n = 1.0f / (1.0f + K / v40);
            return widen ((1.0f + K * v40) * n, (K * v40 - 1.0f) * n, 0.0f, (K / v40 - 1.0f) * n, 0.0f);
        }
        case FilterIds::lowShelf2ndOrder:
        {
            // The numerator uses the corner scaled up by v80 and the denominator scaled down; gain
            // 0 makes P = R and the response flat.
            const float P = K * v80, R = K / v80;
            const float n = 1.0f / (1.0f + R / q + R * R);
            return widen ((1.0f + P / q + P * P) * n, 2.0f * (P * P - 1.0f) * n, (1.0f - P / q + P * P) * n,
                          2.0f * (R * R - 1.0f) * n, (1.0f - R / q + R * R) * n);
        }
        case FilterIds::highShelf2ndOrder:
        {
            const float P = K * v80, R = K / v80;
            const float n = 1.0f / (1.0f + P / q + P * P);
            // At DC the gain is a20 * R² / P² = a20 / v80⁴ = 1, so this shelf leaves low
            // frequencies at 0 dB and applies its gain towards Nyquist.
            return widen (a20 * (1.0f + R / q + R * R) * n, 2.0f * a20 * (R * R - 1.0f) * n,
                          a20 * (1.0f - R / q + R * R) * n, 2.0f * (P * P - 1.0f) * n, (1.0f - P / q + P * P) * n);
        }
        // Peaking form with A = 10^(gain / 40), everything divided by d so that a0 becomes 1; the
        // middle numerator and denominator terms are the same, and gain 0 makes the numerator
        // equal the denominator.
        case FilterIds::parametric:
        {
            const float w0 = f * twoPiFloat / fs;
            const float alpha = std::sin (w0) / (2.0f * q);
            const float A = std::sqrt (exp10f (gain / 20.0f));
            const float d = 1.0f + alpha / A;
            const float b1 = -2.0f * std::cos (w0) / d;
            return widen ((1.0f + alpha * A) / d, b1, (1.0f - alpha * A) / d, b1, (1.0f - alpha / A) / d);
        }
        case FilterIds::allPass1stOrder:
        {
            const float n = 1.0f / (1.0f + K);
            // b0 and b1 are a1 and 1 with flipped signs, so the magnitude is 1 at every frequency
            // and only the phase changes.
            return widen ((1.0f - K) * n, -1.0f, 0.0f, (K - 1.0f) * n, 0.0f);
        }
        case FilterIds::allPass2ndOrder:
        {
            const float n = 1.0f / (1.0f + K / q + K2);
            const float b0 = (1.0f - K / q + K2) * n;
            const float b1 = 2.0f * (K2 - 1.0f) * n;
            // The numerator is the denominator in reverse order (b0 = a2, b1 = a1, b2 = 1), which
            // gives magnitude 1 at every frequency.
            return widen (b0, b1, 1.0f, b1, b0);
        }
        case FilterIds::mute:
            // With a zero numerator and a1 = a2 = 0 the output is silence while the denominator
            // stays 1.
            return {0.0, 0.0, 0.0, 0.0, 0.0};
        // The first-order high shelf never reaches this case, because calculateBiquadFilter sends
        // it to computeHighShelf1stOrder.
        case FilterIds::highShelf1stOrder: // computed in double precision elsewhere
        case FilterIds::bandPass2ndOrder:
        case FilterIds::bandReject2ndOrder:
        case FilterIds::bypass:
        default:
            return biquadIdentity;
    }
}

/** The first-order high shelf, which the devices compute in double precision. */
BiquadCoefficients computeHighShelf1stOrder (float fs, float f, float gain)
{
    // f / fs is still divided in float before the tangent is taken in double.
    const double K = std::tan (juce::MathConstants<double>::pi * static_cast<double> (f / fs));
    const double A = std::pow (10.0, static_cast<double> (gain) / 20.0);
    const double n = 1.0 / (1.0 + K);
    // At DC the response is 2K / 2K = 1, and at Nyquist it is 2A n / 2n = A, so gain 0 (A = 1) is
    // flat.
    return {(K + A) * n, (K - A) * n, 0.0, (K - 1.0) * n, 0.0};
}

void setSvfCore (SvfCoefficients& c, double g, double k)
{
    // Each term builds on the one before, so they must be set in this order; m0, m1 and m2 are
    // untouched.
    c[3] = 1.0 / (1.0 + g * (g + k));
    c[4] = g * c[3];
    c[5] = g * c[4];
}

SvfCoefficients computeSvf (float fs, FilterIds::FilterTypeId type, float f, float gain, float q)
{
    const double pi = juce::MathConstants<double>::pi;
    const double Q = q;
    SvfCoefficients c = svfIdentity;

    switch (type)
    {
        case FilterIds::lowPass2ndOrder:
        case FilterIds::highPass2ndOrder:
        {
            const double g = std::tan (pi * (static_cast<double> (f) / static_cast<double> (fs)));
            // 2 - 2(1 - 0.5 / Q) simplifies to 1 / Q, so Q = 0.7071 gives k of about 1.414.
            setSvfCore (c, g, 2.0 - 2.0 * (1.0 - 0.5 / Q));

            // The low pass outputs only the low-pass state; the high pass outputs input - k *
            // band-pass - low-pass, with m1 = -1/Q equal to -k.
            if (type == FilterIds::lowPass2ndOrder)
                c[0] = 0.0, c[1] = 0.0, c[2] = 1.0;
            else
                c[0] = 1.0, c[1] = -1.0 / Q, c[2] = -1.0;

            return c;
        }
        case FilterIds::lowShelf2ndOrder:
        case FilterIds::highShelf2ndOrder:
        {
            // A * A is the linear amplitude gain; gain / 40 is divided in float before the power
            // is taken.
            const double A = std::pow (10.0, static_cast<double> (gain / 40.0f));
            const double k = static_cast<double> (1.0f / q);
            const double warped = std::tan (pi * static_cast<double> (f / fs));

            // The low shelf moves its corner down by sqrt(A) and the high shelf up by sqrt(A), so
            // both reach half their gain at f, exactly as the biquad shelves the client draws.
            if (type == FilterIds::lowShelf2ndOrder)
            {
                setSvfCore (c, warped / std::sqrt (A), k);
                // The low shelf outputs input + (A² - 1) * low-pass, reaching A² at DC; the high
                // shelf starts at A² and subtracts (A² - 1) * low-pass, returning to 1 at DC.
                c[0] = 1.0, c[1] = k * (A - 1.0), c[2] = A * A - 1.0;
            }
            else
            {
                setSvfCore (c, warped * std::sqrt (A), k);
                c[0] = A * A, c[1] = k * A * (1.0 - A), c[2] = 1.0 - A * A;
            }

            return c;
        }
        case FilterIds::parametric:
        {
            const double g = std::tan (pi * (static_cast<double> (f) / static_cast<double> (fs)));
            const double A = std::pow (10.0, static_cast<double> (gain) / 40.0);
            // The damping 1/(Q A) is also the k handed to setSvfCore; gain 0 gives A = 1 and m1 =
            // 0, so the response is flat.
            const double cq = 1.0 / (Q * A);
            setSvfCore (c, g, 2.0 - 2.0 * (1.0 - 0.5 * cq));
            c[0] = 1.0, c[1] = cq * (A * A - 1.0), c[2] = 0.0;
            return c;
        }
        case FilterIds::allPass2ndOrder:
        {
            // k = 1/Q like the other second-order types keeps the poles inside the unit circle
            // for every positive Q.
            const double g = std::tan (pi * (static_cast<double> (f) / static_cast<double> (fs)));
            const double k = 1.0 / Q;
            setSvfCore (c, g, k);
            // Output is input - 2k * band-pass, the second-order all-pass combination.
            c[0] = 1.0, c[1] = -2.0 * k, c[2] = 0.0;
            return c;
        }
        case FilterIds::mute:
            return {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        case FilterIds::lowPass1stOrder:
        case FilterIds::highPass1stOrder:
        case FilterIds::lowShelf1stOrder:
        case FilterIds::highShelf1stOrder:
        case FilterIds::bandPass2ndOrder:
        case FilterIds::bandReject2ndOrder:
        case FilterIds::bypass:
        case FilterIds::allPass1stOrder:
        default:
            return svfIdentity;
    }
}
} // namespace

void calculateBiquadFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q,
                            BiquadCoefficients& coefficients)
{
    // Written as !(q > 0) so that a NaN q is also rejected, not just zero or below.
    if (usesQ (type) && !(q > 0.0f))
    {
        coefficients = biquadIdentity;
        return;
    }

    auto result = type == FilterIds::highShelf1stOrder ? computeHighShelf1stOrder (fs, f, gain)
                                                       : computeBiquadInFloat (fs, type, f, gain, q);
    // A result with any NaN or infinity (for example from an extreme gain overflowing the power)
    // is replaced wholesale by the identity.
    coefficients = allFinite (result) ? result : biquadIdentity;
}

void calculateBiquadFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q,
                            juce::var& coefficients)
{
    BiquadCoefficients values;
    // The array overload assigns every path, so values needs no initialisation here.
    calculateBiquadFilter (fs, type, f, gain, q, values);
    coefficients = coefficientsToVar (values);
}

void calculateSVFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q,
                        SvfCoefficients& coefficients)
{
    if (usesQ (type) && !(q > 0.0f))
    {
        coefficients = svfIdentity;
        return;
    }

    auto result = computeSvf (fs, type, f, gain, q);
    // Same guard as the biquad path, falling back to the state-variable identity.
    coefficients = allFinite (result) ? result : svfIdentity;
}

void calculateSVFilter (float fs, FilterIds::FilterTypeId type, float f, float gain, float q, juce::var& coefficients)
{
    SvfCoefficients values;
    calculateSVFilter (fs, type, f, gain, q, values);
    coefficients = coefficientsToVar (values);
}

void svf_core (SvfCoefficients& coefficients, double fs, double f, double p, double q)
{
    // q scales g here rather than setting the damping; k = 2 - 2p, so p = 0.5 gives k = 1.
    setSvfCore (coefficients, std::tan (juce::MathConstants<double>::pi * f / fs) * q, 2.0 - 2.0 * p);
}
} // namespace shared::Filter
