#pragma once

#include "SoundId/Profile.h"
#include "eq/Filter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

/** The arithmetic of a SoundID profile's room-correction stages: which band param receives which
    sample rate's sections, the check frequencies of the mean-gain sort, the identity stage, the
    conversion of a received section into the five numbers a band holds, and the two sorts. */
namespace SoundIdSections
{
/** The band params that receive sections, each with its sample rate, in ascending rate. */
const std::map<juce::Identifier, int>& sampleRates();

/** The 36 check frequencies of the mean gain, in Hz (20 Hz to 20 kHz; no 9 kHz). */
const std::vector<float>& freqsToCheck();

/** b0 = 1, every other number 0: a stage that passes the signal unchanged. */
const shared::Filter::BiquadCoefficients& identity();

/** The five numbers b0, b1, b2, a1, a2 of a received section: six numbers (b0, b1, b2, a0, a1,
    a2) lose their fourth, five are taken as they are. Nothing for any other length, a number that
    is not finite, or a stage that is not stable (|a2| >= 1 or |a1| >= 1 + a2), which the device
    could not use or which would oscillate. */
std::optional<shared::Filter::BiquadCoefficients> usableSection (const Sonarworks::Profile::Section& section);

/** The mean over freqsToCheck of the stage's magnitude in decibels, at 44100 Hz. */
double meanGain (const shared::Filter::BiquadCoefficients& stage);

/** The sections converted by usableSection (an unusable one as none), ordered by ascending mean
    gain; an unusable one counts as the identity stage. */
std::vector<std::optional<shared::Filter::BiquadCoefficients>>
sortCoefsByAverageGain (const std::vector<Sonarworks::Profile::Section>& sections);

/** (mean gain, position) of each filter, in ascending mean gain; each filter's stage is the
    parametric design at 44100 Hz from its frequency, gain and Q as 32-bit floats. */
std::vector<std::pair<double, int>>
sortFiltersByAverageGain (const std::vector<Sonarworks::Profile::ParametricParameters>& filters);
} // namespace SoundIdSections
