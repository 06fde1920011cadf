/*
 * Turns received filter sections into five-number biquad stages, and orders sections or parametric
 * filters by their mean magnitude over a fixed set of check frequencies at 44100 Hz. usableSection
 * screens each section by its length, finite numbers and stability. meanGain averages the response
 * through the shared coefficient utilities. The two sorts each build (mean, item) pairs and order
 * them ascending. The tables are function-local statics, built on their first call.
 */
#include "SoundIdManager/SoundIdSections.h"

#include "eq/CoefficientUtilities.h"
#include "model/IDs.h"

#include <algorithm>
#include <cmath>

namespace SoundIdSections
{
namespace
{
// Every ranking uses this one rate, whatever the device's own rate, so that means from sections
// and from parametric filters compare on the same scale.
constexpr double sortSampleRate = 44100.0;
} // namespace

const std::map<juce::Identifier, int>& sampleRates()
{
    // Identifiers compare by their text, so iteration runs in ascending rate.
    static const std::map<juce::Identifier, int> table{{shared::IDs::coef44_1, 44100},
                                                       {shared::IDs::coef48, 48000},
                                                       {shared::IDs::coef88_2, 88200},
                                                       {shared::IDs::coef96, 96000}};
    return table;
}

const std::vector<float>& freqsToCheck()
{
    // Built once by the immediately invoked lambda: 9 + 9 + 7 + 11 = 36 frequencies from 20 Hz to
    // 20 kHz, with 9 kHz skipped by the step from 8000 to 10000.
    static const std::vector<float> frequencies = []
    {
        std::vector<float> f;

        for (int hz = 20; hz <= 100; hz += 10)
            f.push_back ((float) hz);
        for (int hz = 200; hz <= 1000; hz += 100)
            f.push_back ((float) hz);
        for (int hz = 2000; hz <= 8000; hz += 1000)
            f.push_back ((float) hz);
        for (int hz = 10000; hz <= 20000; hz += 1000)
            f.push_back ((float) hz);

        return f;
    }();

    return frequencies;
}

const shared::Filter::BiquadCoefficients& identity()
{
    static const shared::Filter::BiquadCoefficients stage{1.0, 0.0, 0.0, 0.0, 0.0};
    return stage;
}

std::optional<shared::Filter::BiquadCoefficients> usableSection (const Sonarworks::Profile::Section& section)
{
    shared::Filter::BiquadCoefficients stage;

    // With six numbers, index 3 is dropped and is not used to divide the others, so the stage is
    // kept only as given.
    if (section.size() == 6)
        stage = {section[0], section[1], section[2], section[4], section[5]};
    else if (section.size() == 5)
        stage = {section[0], section[1], section[2], section[3], section[4]};
    else
        return std::nullopt;

    for (auto number : stage)
        if (!std::isfinite (number))
            return std::nullopt;

    const auto a1 = stage[3], a2 = stage[4];

    // These are the stability-triangle bounds. For example, a1 = -1.8 and a2 = 0.81 pass, since
    // 1.8 < 1.81. a1 = -1.9 with the same a2 is rejected, since 1.9 >= 1.81.
    if (std::abs (a2) >= 1.0 || std::abs (a1) >= 1.0 + a2)
        return std::nullopt;

    return stage;
}

double meanGain (const shared::Filter::BiquadCoefficients& stage)
{
    double sum = 0.0;

    for (auto f : freqsToCheck())
        sum +=
            shared::Filter::CoefficientUtilities::fequencyMagnitudeFromCoefficients ((double) f, stage, sortSampleRate);

    // The divisor is always 36, never zero.
    return sum / (double) freqsToCheck().size();
}

std::vector<std::optional<shared::Filter::BiquadCoefficients>>
sortCoefsByAverageGain (const std::vector<Sonarworks::Profile::Section>& sections)
{
    std::vector<std::pair<double, std::optional<shared::Filter::BiquadCoefficients>>> ranked;

    for (const auto& section : sections)
    {
        const auto stage = usableSection (section);
        // An unusable section is ranked with the identity stage's mean but keeps its slot as an
        // empty optional. The output therefore has exactly one entry per input section.
        ranked.emplace_back (meanGain (stage.value_or (identity())), stage);
    }

    // std::sort is not stable, so sections with equal means may come out in either order.
    std::sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::optional<shared::Filter::BiquadCoefficients>> sorted;

    for (auto& entry : ranked)
        sorted.push_back (entry.second);

    return sorted;
}

std::vector<std::pair<double, int>>
sortFiltersByAverageGain (const std::vector<Sonarworks::Profile::ParametricParameters>& filters)
{
    std::vector<std::pair<double, int>> ranked;

    for (size_t i = 0; i < filters.size(); ++i)
    {
        shared::Filter::BiquadCoefficients stage;
        // The parametric design takes floats, so the filter's values are narrowed here before the
        // stage is computed.
        shared::Filter::calculateBiquadFilter ((float) sortSampleRate, shared::FilterIds::parametric,
                                               (float) filters[i].frequency, (float) filters[i].gain,
                                               (float) filters[i].qFactor, stage);
        // The position is kept so that the caller can map each ranked mean back to its filter
        // after sorting.
        ranked.emplace_back (meanGain (stage), (int) i);
    }

    std::sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return ranked;
}
} // namespace SoundIdSections
