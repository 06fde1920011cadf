/*
 * Reads whole numbers from vars of any stored kind: parseWholeNumber dispatches on the var's kind,
 * sending doubles to fromDouble and strings to fromText, and the paths for int64, doubles and
 * digit text clamp to plus or minus 2^53. toWholeNumber then applies the caller's int range. Text
 * is checked by hand before conversion, so trailing junk or a bare sign is refused.
 */
#include "WholeNumber.h"

#include <cmath>

namespace shared
{
namespace
{
// The largest size held exactly by a double; larger numbers are held at it.
constexpr juce::int64 largestWholeNumber = juce::int64 (1) << 53;

// More digits than this may not fit an int64; such a number is read as a double.
constexpr int longestExactDigits = 18;

juce::int64 holdWithinLargest (juce::int64 number)
{
    return juce::jlimit (-largestWholeNumber, largestWholeNumber, number);
}

std::optional<juce::int64> fromDouble (double number, Fractions fractions)
{
    if (!std::isfinite (number))
        return {};

    if (fractions == Fractions::refused && number != std::floor (number))
        return {};

    // Truncation cuts toward zero (-2.5 gives -2), and the clamp comes before the cast, so 1e300
    // becomes 2^53 rather than an undefined int64 conversion.
    return (juce::int64) juce::jlimit (-(double) largestWholeNumber, (double) largestWholeNumber, std::trunc (number));
}

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** The length of the run of digits from `start`. */
int countDigits (const juce::String& text, int start)
{
    int end = start;

    while (end < text.length() && isDigit (text[end]))
        ++end;

    return end - start;
}

/** Whether the text, from `start`, is digits with an optional fraction and exponent: "12",
    "12.", "1.5", ".5", "1e3", "2.5E-1". */
bool isDecimalNumber (const juce::String& text, int start)
{
    auto position = start;
    const auto whole = countDigits (text, position);
    position += whole;
    int fraction = 0;

    // Reading at the end of the text gives 0, so these checks need no bounds test.
    if (text[position] == '.')
    {
        fraction = countDigits (text, position + 1);
        position += 1 + fraction;
    }

    // A lone '.' has digits on neither side and is refused; '12.' and '.5' pass.
    if (whole + fraction == 0)
        return false;

    if (text[position] == 'e' || text[position] == 'E')
    {
        ++position;

        if (text[position] == '+' || text[position] == '-')
            ++position;

        const auto exponent = countDigits (text, position);

        if (exponent == 0)
            return false;

        position += exponent;
    }

    return position == text.length();
}

std::optional<juce::int64> fromText (const juce::String& value, Fractions fractions)
{
    const auto text = value.trim();
    const auto negative = text.startsWithChar ('-');
    const auto start = negative || text.startsWithChar ('+') ? 1 : 0;
    const auto digits = countDigits (text, start);

    if (digits > 0 && start + digits == text.length())
    {
        // At most 18 digits always fit an int64, so getLargeIntValue cannot overflow before the
        // clamp to 2^53.
        if (digits <= longestExactDigits)
            return holdWithinLargest (text.substring (start).getLargeIntValue() * (negative ? -1 : 1));

        return negative ? -largestWholeNumber : largestWholeNumber;
    }

    // With refused, any fraction or exponent in text fails, even '2.0'; with truncated, '2.5'
    // becomes 2.
    if (fractions == Fractions::truncated && isDecimalNumber (text, start))
        return fromDouble (text.getDoubleValue(), fractions);

    return {};
}
} // namespace

std::optional<juce::int64> parseWholeNumber (const juce::var& value, Fractions fractions)
{
    // A bool reads as 0 or 1.
    if (value.isInt() || value.isBool())
        return (juce::int64) (int) value;

    if (value.isInt64())
        return holdWithinLargest ((juce::int64) value);

    if (value.isDouble())
        return fromDouble ((double) value, fractions);

    if (value.isString())
        return fromText (value.toString(), fractions);

    return {};
}

std::optional<int> toWholeNumber (const juce::var& value, int lowest, int highest, Fractions fractions)
{
    const auto number = parseWholeNumber (value, fractions);

    // The range is checked in int64 before narrowing, so a value clamped at 2^53 fails every int
    // range.
    if (!number || *number < lowest || *number > highest)
        return {};

    return (int) *number;
}
} // namespace shared
