#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace shared
{
/** What a whole-number reading does with a number that has a fraction. */
enum class Fractions
{
    refused,  ///< 2.5 is no whole number
    truncated ///< 2.5 reads as 2, -2.5 as -2
};

/** A whole number stored in a file or published in a device tree: an int, int64 or bool; a
    finite double; or the text of one, spaces around it ignored: an optional sign and decimal
    digits, and with Fractions::truncated also a decimal fraction and an exponent ("2.5", "1e3").
    A fraction is refused or cut toward zero as asked. Numbers beyond 2^53 in size are held at
    that size, so that every caller's range check sees them as too large. Nothing for anything
    else (void, objects, NaN or infinity, text that is no such number). "state.xml" is edited by
    hand at times and device trees come from peers, so every form is checked. */
std::optional<juce::int64> parseWholeNumber (const juce::var& value, Fractions fractions);

/** parseWholeNumber within [lowest, highest]; nothing outside it. */
std::optional<int> toWholeNumber (const juce::var& value, int lowest, int highest,
                                  Fractions fractions = Fractions::refused);
} // namespace shared
