/*
 * Checks the EQ coefficient calculators for every filter type against hand-derived values, against
 * the analog prototypes they are meant to follow, and against each other. calculateBiquadFilter
 * fills five normalised coefficients and calculateSVFilter fills six state-variable coefficients.
 * The local helpers evaluate the magnitude of each form independently of CoefficientUtilities, so
 * the library's own magnitude function is checked as well. Further tests require unusable inputs
 * to give an identity filter and pin the conversion to saturating 32-bit fixed-point words down to
 * the bit.
 */
#include "eq/CoefficientUtilities.h"
#include "eq/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using namespace shared;
using namespace shared::Filter;
using Complex = std::complex<double>;

namespace
{
// Double-precision pi, so the reference evaluations do not add single-precision error of their
// own.
constexpr double pi = juce::MathConstants<double>::pi;

// 20 log10 (16): 10^(G/20) = 16, 10^(G/40) = 4, 10^(G/80) = 2.
constexpr float gain16 = 24.0823996531f;

// With f = fs / 4 the prewarped frequency tan (pi f / fs) is 1, which gives every formula a
// closed form.
constexpr float fs48k = 48000.0f;
constexpr float quarterRate = 12000.0f;

/** Magnitude in dB of a biquad set evaluated directly as a complex ratio. */
double directMagnitudeDb (const BiquadCoefficients& c, double f, double fs)
{
    // z1 is z^-1 on the unit circle, so f = fs / 4 gives z1 = -i and f = 0 gives 1.
    const Complex z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const Complex num = c[0] + c[1] * z1 + c[2] * z1 * z1;
    // Order b0, b1, b2, a1, a2 with a0 already divided out; the feedback terms are added here. For
    // the low pass row {1/3, 2/3, 1/3, 0, 1/3} at DC, num = 4/3 and den = 4/3, which gives 0 dB.
    const Complex den = 1.0 + c[3] * z1 + c[4] * z1 * z1;
    // A mute set makes num zero, and log10 (0) gives minus infinity.
    return 20.0 * std::log10 (std::abs (num / den));
}

/** Steady-state response of the trapezoidal state-variable filter, found by running its state
    equations on a complex tone: the two integrator states s follow s' = M s + N x and the output
    is y = C s + D x, so for x = z^n the response is C (zI - M)^-1 N + D. */
double svfMagnitudeDb (const SvfCoefficients& c, double f, double fs)
{
    // The first three values mix the input and the two states into the output, and the last three
    // drive the integrators.
    const double m0 = c[0], m1 = c[1], m2 = c[2], a1 = c[3], a2 = c[4], a3 = c[5];
    // M, N, C and D restate one sample of the state update in matrix form, so the response can be
    // solved in closed form rather than by running samples until they settle.
    const double M[2][2] = {{2.0 * a1 - 1.0, -2.0 * a2}, {2.0 * a2, 1.0 - 2.0 * a3}};
    const double N[2] = {2.0 * a2, 2.0 * a3};
    const double C[2] = {m1 * a1 + m2 * a2, -m1 * a2 + m2 * (1.0 - a3)};
    const double D = m0 + m1 * a2 + m2 * a3;

    const Complex z = std::polar (1.0, 2.0 * pi * f / fs);
    // p, q, r and s are the entries of zI - M, and the next three lines solve (zI - M) x = N for
    // the 2x2 case by Cramer's rule.
    const Complex p = z - M[0][0], q = -M[0][1], r = -M[1][0], s = z - M[1][1];
    const Complex det = p * s - q * r;
    const Complex s1 = (s * N[0] - q * N[1]) / det;
    const Complex s2 = (p * N[1] - r * N[0]) / det;
    // The output mixes the solved states with the direct feed D.
    return 20.0 * std::log10 (std::abs (C[0] * s1 + C[1] * s2 + D));
}

/** The analog prototype of each biquad type, in s normalised to the band's frequency. */
Complex analogPrototype (FilterIds::FilterTypeId type, Complex s, double gainDb, double q)
{
    // With gain16 these give v40 = 4, v80 = 2 and a20 = 16, so every prototype stays rational.
    const double v40 = std::pow (10.0, gainDb / 40.0), v80 = std::pow (10.0, gainDb / 80.0);
    const double a20 = std::pow (10.0, gainDb / 20.0);

    switch (type)
    {
        case FilterIds::lowPass1stOrder:
            return 1.0 / (s + 1.0);
        case FilterIds::highPass1stOrder:
            return s / (s + 1.0);
        case FilterIds::lowPass2ndOrder:
            return 1.0 / (s * s + s / q + 1.0);
        case FilterIds::highPass2ndOrder:
            return s * s / (s * s + s / q + 1.0);
        case FilterIds::lowShelf1stOrder:
            // At s = 0 the magnitude is v40^2 = a20, and for large s it tends to 1, so the boost
            // sits below the corner.
            return (s + v40) / (s + 1.0 / v40);
        case FilterIds::highShelf1stOrder:
            return (1.0 + a20 * s) / (1.0 + s);
        case FilterIds::lowShelf2ndOrder:
            return (s * s + v80 * s / q + v80 * v80) / (s * s + s / (v80 * q) + 1.0 / (v80 * v80));
        case FilterIds::highShelf2ndOrder:
            return a20 * (s * s + s / (v80 * q) + 1.0 / (v80 * v80)) / (s * s + v80 * s / q + v80 * v80);
        case FilterIds::parametric:
            // At s = j the real parts cancel, leaving |v40 / q| / |1 / (v40 q)| = v40^2 = a20: the
            // full gain at the centre.
            return (s * s + s * v40 / q + 1.0) / (s * s + s / (v40 * q) + 1.0);
        case FilterIds::allPass1stOrder:
            return (s - 1.0) / (s + 1.0);
        case FilterIds::allPass2ndOrder:
            return (s * s - s / q + 1.0) / (s * s + s / q + 1.0);
        case FilterIds::mute:
            return 0.0;
        case FilterIds::bandPass2ndOrder:
        case FilterIds::bandReject2ndOrder:
        case FilterIds::bypass:
        default:
            // Band pass, band reject and bypass are expected to be flat, matching the identity
            // coefficients the closed-form test requires for them.
            return 1.0;
    }
}

template <size_t N>
void expectNear (const std::array<double, N>& actual, const std::array<double, N>& expected, double tolerance,
                 const std::string& what)
{
    // Every coefficient is compared separately, and a failure names its index and case.
    for (size_t i = 0; i < N; ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << what << ", coefficient " << i;
}

// All fifteen type ids, so the loops below cover each one, including those expected to reduce to
// identity or silence.
const std::vector<FilterIds::FilterTypeId> allTypes{
    FilterIds::lowPass1stOrder,   FilterIds::lowPass2ndOrder,    FilterIds::highPass1stOrder,
    FilterIds::highPass2ndOrder,  FilterIds::lowShelf1stOrder,   FilterIds::lowShelf2ndOrder,
    FilterIds::highShelf1stOrder, FilterIds::highShelf2ndOrder,  FilterIds::parametric,
    FilterIds::bandPass2ndOrder,  FilterIds::bandReject2ndOrder, FilterIds::bypass,
    FilterIds::allPass1stOrder,   FilterIds::allPass2ndOrder,    FilterIds::mute};

// The second-order types, which take Q and have both a biquad and a state-variable form.
const std::vector<FilterIds::FilterTypeId> typesUsingQ{FilterIds::lowPass2ndOrder,  FilterIds::highPass2ndOrder,
                                                       FilterIds::lowShelf2ndOrder, FilterIds::highShelf2ndOrder,
                                                       FilterIds::parametric,       FilterIds::allPass2ndOrder};
} // namespace

// fs48k, quarterRate, gain16 and Q = 1 make every coefficient rational. For the 2nd-order low
// pass, K = 1 gives a normaliser of 1 / (1 + K/Q + K^2) = 1/3, so b = {1/3, 2/3, 1/3}, a1 = 2 (K^2
// - 1) / 3 = 0 and a2 = (1 - K/Q + K^2) / 3 = 1/3.
TEST (EqBiquad, MatchesClosedFormReferenceForEveryType)
{
    const double third = 1.0 / 3.0;
    struct Case
    {
        FilterIds::FilterTypeId type;
        BiquadCoefficients expected;
    };
    const Case cases[] = {
        {FilterIds::lowPass1stOrder, {0.5, 0.5, 0.0, 0.0, 0.0}},
        {FilterIds::lowPass2ndOrder, {third, 2.0 * third, third, 0.0, third}},
        {FilterIds::highPass1stOrder, {0.5, -0.5, 0.0, 0.0, 0.0}},
        {FilterIds::highPass2ndOrder, {third, -2.0 * third, third, 0.0, third}},
        {FilterIds::lowShelf1stOrder, {4.0, 2.4, 0.0, -0.6, 0.0}},
        {FilterIds::lowShelf2ndOrder, {4.0, 6.0 / 1.75, 3.0 / 1.75, -1.5 / 1.75, 0.75 / 1.75}},
        {FilterIds::highShelf1stOrder, {8.5, -7.5, 0.0, 0.0, 0.0}},
        {FilterIds::highShelf2ndOrder, {4.0, -24.0 / 7.0, 12.0 / 7.0, 6.0 / 7.0, 3.0 / 7.0}},
        {FilterIds::parametric, {3.0 / 1.125, 0.0, -1.0 / 1.125, 0.0, 0.875 / 1.125}},
        {FilterIds::bandPass2ndOrder, {1.0, 0.0, 0.0, 0.0, 0.0}},
        {FilterIds::bandReject2ndOrder, {1.0, 0.0, 0.0, 0.0, 0.0}},
        {FilterIds::bypass, {1.0, 0.0, 0.0, 0.0, 0.0}},
        {FilterIds::allPass1stOrder, {0.0, -1.0, 0.0, 0.0, 0.0}},
        {FilterIds::allPass2ndOrder, {third, 0.0, 1.0, 0.0, third}},
        {FilterIds::mute, {0.0, 0.0, 0.0, 0.0, 0.0}},
    };

    for (const auto& c : cases)
    {
        BiquadCoefficients actual;
        // Filling with -99 first exposes any coefficient the calculator leaves unwritten.
        actual.fill (-99.0);
        Filter::calculateBiquadFilter (fs48k, c.type, quarterRate, gain16, 1.0f, actual);
        // The tolerance scales with the gain of 16, because coefficients up to 8.5 carry
        // proportionally larger single-precision error.
        expectNear (actual, c.expected, 2.0e-6 * 16, "type " + std::to_string (c.type));
    }
}

TEST (EqBiquad, MagnitudeFollowsTheAnalogPrototypeUnderTheBilinearTransform)
{
    const float fs = 96000.0f;
    const struct
    {
        float f, gain, q;
    } bands[] = {// Low bands stay above a few hundred Hz: single-precision coefficients drift there.
                 {1000.0f, 6.0f, 0.707f},
                 {250.0f, -12.0f, 2.5f},
                 {9000.0f, 12.0f, 0.5f}};

    for (auto type : allTypes)
    {
        for (const auto& band : bands)
        {
            BiquadCoefficients c;
            Filter::calculateBiquadFilter (fs, type, band.f, band.gain, band.q, c);
            // K is the prewarped band frequency. Dividing the prewarped test frequency by it maps
            // each digital frequency onto the normalised analog axis, where the bilinear transform
            // must reproduce the prototype exactly.
            const double K = std::tan (pi * band.f / fs);

            for (double f : {20.0, 100.0, 500.0, 1000.0, 3000.0, 10000.0, 20000.0, 40000.0})
            {
                const Complex s (0.0, std::tan (pi * f / fs) / K);
                const double expected = 20.0 * std::log10 (std::abs (analogPrototype (type, s, band.gain, band.q)));
                const double library = CoefficientUtilities::fequencyMagnitudeFromCoefficients (f, c, fs);

                // Mute's magnitude is minus infinity, which EXPECT_NEAR cannot compare, so the
                // library must return exactly that value instead.
                if (type == FilterIds::mute)
                {
                    EXPECT_EQ (library, -std::numeric_limits<double>::infinity());
                    continue;
                }

                EXPECT_NEAR (library, expected, 0.02) << "type " << type << " band " << band.f << " at " << f;
                // The library's magnitude function is also checked against the direct complex
                // evaluation, at a much tighter tolerance than the prototype comparison.
                EXPECT_NEAR (library, directMagnitudeDb (c, f, fs), 0.001) << "type " << type << " at " << f;
            }
        }
    }
}

// First-order shelves with 6 dB of gain must reach it at DC (low shelf) or at Nyquist (high shelf)
// and be flat at the other end.
TEST (EqBiquad, ShelvesReachTheirGainAtTheRightEnd)
{
    const float fs = 48000.0f;
    BiquadCoefficients lowShelf, highShelf;
    Filter::calculateBiquadFilter (fs, FilterIds::lowShelf1stOrder, 1000.0f, 6.0f, 1.0f, lowShelf);
    Filter::calculateBiquadFilter (fs, FilterIds::highShelf1stOrder, 1000.0f, 6.0f, 1.0f, highShelf);

    EXPECT_NEAR (CoefficientUtilities::fequencyMagnitudeFromCoefficients (0.0, lowShelf, fs), 6.0, 0.01);
    EXPECT_NEAR (CoefficientUtilities::fequencyMagnitudeFromCoefficients (fs / 2, lowShelf, fs), 0.0, 0.01);
    EXPECT_NEAR (CoefficientUtilities::fequencyMagnitudeFromCoefficients (0.0, highShelf, fs), 0.0, 0.01);
    EXPECT_NEAR (CoefficientUtilities::fequencyMagnitudeFromCoefficients (fs / 2, highShelf, fs), 6.0, 0.01);
}

// With 0 dB of gain the numerator must equal the denominator exactly, so b0 is 1 and b1, b2 are
// bit-identical to a1, a2.
TEST (EqBiquad, ParametricWithoutGainIsFlat)
{
    BiquadCoefficients c;
    Filter::calculateBiquadFilter (48000.0f, FilterIds::parametric, 1234.0f, 0.0f, 3.0f, c);

    EXPECT_DOUBLE_EQ (c[0], 1.0);
    EXPECT_EQ (c[3], c[1]);
    EXPECT_EQ (c[4], c[2]);

    for (double f : {10.0, 1234.0, 20000.0})
        EXPECT_NEAR (CoefficientUtilities::fequencyMagnitudeFromCoefficients (f, c, 48000.0), 0.0, 1.0e-5);
}

// The juce::var overload must hold the same five values, in the same order, as the array overload.
TEST (EqBiquad, VarFormHoldsTheFiveCoefficientsInOrder)
{
    BiquadCoefficients array;
    juce::var var;
    Filter::calculateBiquadFilter (44100.0f, FilterIds::highPass2ndOrder, 150.0f, 0.0f, 0.9f, array);
    Filter::calculateBiquadFilter (44100.0f, FilterIds::highPass2ndOrder, 150.0f, 0.0f, 0.9f, var);

    ASSERT_TRUE (var.isArray());
    ASSERT_EQ (var.size(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (static_cast<double> (var[i]), array[(size_t) i]);
}

// The integrator triples fit a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2. With g = 1 and k = 1
// this gives thirds, g = 0.5 with k = 1 gives the low shelf's 1/1.75 row, g = 2 gives the high
// shelf's sevenths, and g = 1 with k = 0.25 gives the parametric row over 2.25.
TEST (EqSvf, MatchesClosedFormReferenceForEveryType)
{
    const double third = 1.0 / 3.0;
    // m0 = 1 passes the input straight through and zero integrator coefficients leave the states
    // out of the output.
    const SvfCoefficients identity{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    struct Case
    {
        FilterIds::FilterTypeId type;
        SvfCoefficients expected;
    };
    const Case cases[] = {
        {FilterIds::lowPass2ndOrder, {0.0, 0.0, 1.0, third, third, third}},
        {FilterIds::highPass2ndOrder, {1.0, -1.0, -1.0, third, third, third}},
        {FilterIds::lowShelf2ndOrder, {1.0, 3.0, 15.0, 1.0 / 1.75, 0.5 / 1.75, 0.25 / 1.75}},
        {FilterIds::highShelf2ndOrder, {16.0, -12.0, -15.0, 1.0 / 7.0, 2.0 / 7.0, 4.0 / 7.0}},
        {FilterIds::parametric, {1.0, 3.75, 0.0, 1.0 / 2.25, 1.0 / 2.25, 1.0 / 2.25}},
        {FilterIds::allPass2ndOrder, {1.0, -2.0, 0.0, third, third, third}},
        {FilterIds::mute, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        // Types without a state-variable form, whatever the caller's array held before.
        {FilterIds::lowPass1stOrder, identity},
        {FilterIds::highPass1stOrder, identity},
        {FilterIds::lowShelf1stOrder, identity},
        {FilterIds::highShelf1stOrder, identity},
        {FilterIds::bandPass2ndOrder, identity},
        {FilterIds::bandReject2ndOrder, identity},
        {FilterIds::bypass, identity},
        {FilterIds::allPass1stOrder, identity},
    };

    for (const auto& c : cases)
    {
        SvfCoefficients actual;
        actual.fill (-99.0);
        Filter::calculateSVFilter (fs48k, c.type, quarterRate, gain16, 1.0f, actual);
        // Fill, call and compare as in the biquad test, so unwritten slots show up as -99.
        expectNear (actual, c.expected, 1.0e-5, "type " + std::to_string (c.type));
    }
}

TEST (EqSvf, SecondOrderTypesRespondLikeTheirBiquads)
{
    // The trapezoidal state-variable filter is the bilinear transform of the same analog
    // prototype, so each second-order type must draw the biquad curve the client shows. This
    // pins the high shelf's corner to the biquad's half-gain point (not an octave away).
    const float fs = 96000.0f;

    for (auto type : typesUsingQ)
    {
        for (float gain : {12.0f, -9.0f})
        {
            BiquadCoefficients biquad;
            SvfCoefficients svf;
            Filter::calculateBiquadFilter (fs, type, 1500.0f, gain, 0.8f, biquad);
            Filter::calculateSVFilter (fs, type, 1500.0f, gain, 0.8f, svf);

            // The test frequencies run in octaves around the 1500 Hz band, plus both extremes, so
            // the whole curve is compared.
            for (double f : {30.0, 375.0, 750.0, 1500.0, 3000.0, 6000.0, 24000.0})
                EXPECT_NEAR (svfMagnitudeDb (svf, f, fs), directMagnitudeDb (biquad, f, fs), 0.01)
                    << "type " << type << " gain " << gain << " at " << f;
        }
    }
}

TEST (EqSvf, HighShelfHalfGainFrequencyEqualsTheBiquads)
{
    const float fs = 96000.0f, corner = 2000.0f, gain = 12.0f;
    BiquadCoefficients biquad;
    SvfCoefficients svf;
    Filter::calculateBiquadFilter (fs, FilterIds::highShelf2ndOrder, corner, gain, 0.707f, biquad);
    Filter::calculateSVFilter (fs, FilterIds::highShelf2ndOrder, corner, gain, 0.707f, svf);

    // Finds where a rising response crosses half the gain, by bisection over log frequency.
    auto halfGainFrequency = [&] (auto response)
    {
        double lo = 20.0, hi = 40000.0;

        for (int i = 0; i < 60; ++i)
        {
            // The geometric mean is the midpoint in log frequency, and 60 halvings of a 2000:1
            // span leave far less than the 0.1% asked below.
            const double mid = std::sqrt (lo * hi);
            (response (mid) < gain / 2 ? lo : hi) = mid;
        }

        return lo;
    };

    const double biquadHalf = halfGainFrequency ([&] (double f) { return directMagnitudeDb (biquad, f, fs); });
    const double svfHalf = halfGainFrequency ([&] (double f) { return svfMagnitudeDb (svf, f, fs); });

    // Checks that the biquad's corner is its half-gain point, within 1%, before the state-variable
    // form is compared with it.
    EXPECT_NEAR (biquadHalf, corner, corner * 0.01);
    EXPECT_NEAR (svfHalf, biquadHalf, biquadHalf * 0.001);
}

TEST (EqSvf, AllPassIsStableAndFlatForEveryQ)
{
    for (float q : {0.1f, 0.5f, 0.707f, 2.0f, 5.0f, 20.0f})
    {
        SvfCoefficients c;
        Filter::calculateSVFilter (48000.0f, FilterIds::allPass2ndOrder, 1000.0f, 0.0f, q, c);

        // Damping k = 1 / Q > 0 keeps both poles inside the unit circle.
        const double k = -c[1] / 2.0;
        EXPECT_GT (k, 0.0) << "q " << q;

        // An all-pass must keep unit magnitude at every frequency and Q, to nine decimal places in
        // dB.
        for (double f : {50.0, 1000.0, 15000.0})
            EXPECT_NEAR (svfMagnitudeDb (c, f, 48000.0), 0.0, 1.0e-9) << "q " << q << " at " << f;
    }
}

TEST (EqFilter, UnusableBandsGiveTheIdentityInBothForms)
{
    const BiquadCoefficients biquadIdentity{1.0, 0.0, 0.0, 0.0, 0.0};
    const SvfCoefficients svfIdentity{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Caller arrays start with garbage: whatever happens, they must end as a usable filter.
    auto check = [&] (float fs, FilterIds::FilterTypeId type, float f, float gain, float q, bool hasSvfForm)
    {
        BiquadCoefficients biquad;
        biquad.fill (-99.0);
        // Exact equality: an unusable band must give exactly the identity, not merely a set close
        // to it.
        Filter::calculateBiquadFilter (fs, type, f, gain, q, biquad);
        EXPECT_EQ (biquad, biquadIdentity) << "type " << type << " f " << f << " gain " << gain << " q " << q;

        if (hasSvfForm)
        {
            SvfCoefficients svf;
            svf.fill (-99.0);
            Filter::calculateSVFilter (fs, type, f, gain, q, svf);
            EXPECT_EQ (svf, svfIdentity) << "type " << type << " f " << f << " gain " << gain << " q " << q;
        }
    };

    for (auto type : typesUsingQ)
        for (float q : {0.0f, -1.0f, nan})
            check (48000.0f, type, 1000.0f, 3.0f, q, true);

    // First-order types have no state-variable form, so only the biquad is checked for them.
    check (0.0f, FilterIds::lowPass1stOrder, 1000.0f, 0.0f, 1.0f, false);
    check (48000.0f, FilterIds::lowShelf1stOrder, nan, 6.0f, 1.0f, false);
    check (48000.0f, FilterIds::highShelf1stOrder, 1000.0f, 1.0e6f, 1.0f, false);
    check (96000.0f, FilterIds::lowShelf2ndOrder, 1000.0f, 1.0e6f, 1.0f, true);
}

TEST (EqSvf, CoreSetsOnlyTheIntegratorCoefficients)
{
    SvfCoefficients c{7.0, 8.0, 9.0, 0.0, 0.0, 0.0};
    // Starting the mix slots at 7, 8 and 9 shows that the call leaves them untouched while it
    // fills the three integrator slots.
    Filter::svf_core (c, 48000.0, 12000.0, 0.5, 1.0); // g = 1, k = 1

    EXPECT_EQ (c[0], 7.0);
    EXPECT_EQ (c[1], 8.0);
    EXPECT_EQ (c[2], 9.0);
    EXPECT_NEAR (c[3], 1.0 / 3.0, 1.0e-12);
    EXPECT_NEAR (c[4], 1.0 / 3.0, 1.0e-12);
    EXPECT_NEAR (c[5], 1.0 / 3.0, 1.0e-12);

    juce::var var;
    // The var overload of the state-variable calculator holds all six values.
    Filter::calculateSVFilter (96000.0f, FilterIds::parametric, 500.0f, 4.0f, 1.0f, var);
    EXPECT_EQ (var.size(), 6);
}

// The eight-argument form takes raw, unnormalised coefficients: a0, a1, a2, then b0, b1, b2.
TEST (EqMagnitude, EightArgumentFormNormalisesByA0)
{
    const BiquadCoefficients c{0.2, 0.3, 0.1, -0.5, 0.25};
    const double a0 = 4.0;

    // Scaling every coefficient by a0 = 4 must leave the magnitude unchanged, which shows that the
    // form divides by a0.
    for (double f : {100.0, 5000.0})
        EXPECT_NEAR (CoefficientUtilities::fequencyMagnitudeFromCoefficients (f, a0, c[3] * a0, c[4] * a0, c[0] * a0,
                                                                              c[1] * a0, c[2] * a0, 48000.0),
                     CoefficientUtilities::fequencyMagnitudeFromCoefficients (f, c, 48000.0), 1.0e-5);

    const BiquadCoefficients identity{1.0, 0.0, 0.0, 0.0, 0.0};
    // An identity set must give exactly 0 dB, with no rounding residue.
    EXPECT_EQ (CoefficientUtilities::fequencyMagnitudeFromCoefficients (777.0, identity, 48000.0), 0.0);
}

// Feedback slots 3 and 4 come out with their sign flipped: -1.9 becomes a positive word and 0.5 a
// negative one. Values beyond the range clamp to the int32 limits, NaN becomes 0, and infinities
// clamp to the matching limit.
TEST (EqFixedPoint, BiquadWordsNegateFeedbackAndSaturate)
{
    struct Case
    {
        BiquadCoefficients coefficients;
        std::array<int32_t, 5> words;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{1.0, 0.5, -0.25, -1.9, 0.5}, {1073741824, 536870912, -268435456, 2040109465, -536870912}},
        {{2.0, -2.0, 3.5, 2.0, -2.0}, {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1, 2147483647}},
        {{nan, inf, -inf, nan, 0.0}, {0, 2147483647, -2147483647 - 1, 0, 0}},
        // Truncation towards zero, not rounding.
        {{1.0e-9, -1.0e-9, 0.9999999999, 0.0, 0.0}, {1, -1, 1073741823, 0, 0}},
    };

    // std::array equality compares all five words at once.
    for (const auto& c : cases)
        EXPECT_EQ (CoefficientUtilities::toXmosFixedPointIntFormat (c.coefficients), c.words);
}

// Unlike the biquad words, no state-variable slot is negated: -0.5 stays negative. The same
// saturation applies, so 2.5 and -3.0 clamp to the limits and NaN gives 0.
TEST (EqFixedPoint, StateVariableWordsKeepTheirSigns)
{
    const SvfCoefficients c{1.0, -0.5, 2.5, 0.25, -3.0, std::numeric_limits<double>::quiet_NaN()};
    const std::array<int32_t, 6> expected{1073741824, -536870912, 2147483647, 268435456, -2147483647 - 1, 0};
    EXPECT_EQ (CoefficientUtilities::toXmosFixedPointIntFormat (c), expected);
}

// Band pass, band reject, bypass and mute are left out here; their sets are covered by the
// closed-form test.
TEST (EqFixedPoint, BiquadWordsOfEveryTypeAreBitExact)
{
    // The devices evaluate the biquads in single precision (the first-order high shelf in
    // double): the low bits of each word show the precision the coefficients were computed in.
    const struct
    {
        FilterIds::FilterTypeId type;
        std::array<int32_t, 5> words;
    } cases[] = {
        {FilterIds::lowPass1stOrder, {41715448, 41715448, 0, 990310912, 0}},
        {FilterIds::lowPass2ndOrder, {1667363, 3334727, 1667363, 2037689088, -970616704}},
        {FilterIds::highPass1stOrder, {1032026368, -1032026368, 0, 990310912, 0}},
        {FilterIds::highPass2ndOrder, {1020511872, -2041023744, 1020511872, 2037689088, -970616704}},
        {FilterIds::lowShelf1stOrder, {1037355584, -984290240, 0, 947904000, 0}},
        {FilterIds::lowShelf2ndOrder, {1050115456, -2013869184, 968031488, 2010935680, -947338560}},
        {FilterIds::highShelf1stOrder, {476917361, -393486468, 0, 990310931, 0}},
        {FilterIds::highShelf2ndOrder, {462980512, -867083712, 408477408, 2059178880, -989811072}},
        {FilterIds::parametric, {1028983616, -1986191232, 963708480, 1986191232, -918950208}},
        {FilterIds::allPass1stOrder, {990310912, -1073741824, 0, 990310912, 0}},
        {FilterIds::allPass2ndOrder, {970616704, -2037689088, 1073741824, 2037689088, -970616704}},
    };

    for (const auto& c : cases)
    {
        BiquadCoefficients coefficients;
        // The unqualified call resolves through using namespace shared::Filter.
        calculateBiquadFilter (96000.0f, c.type, 1234.5f, -7.5f, 0.8f, coefficients);
        EXPECT_EQ (CoefficientUtilities::toXmosFixedPointIntFormat (coefficients), c.words) << "type " << (int) c.type;
    }
}
