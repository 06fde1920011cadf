/*
 * Converts filter coefficients between the tree's JSON text and the device's fixed-point words.
 * Outgoing sets pass through the shared fixed-point conversion and are split into little-endian
 * bytes. Replies are divided back by 2^30 into doubles, which toReadBackText prints so that
 * parsing the text returns the same values.
 */
#include "Device/USB/Common/FilterCoefficientForms.h"

#include "eq/CoefficientUtilities.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr double oneInFixedPoint = 1073741824.0; // 2^30

// Writes each word lowest byte first, so 0x01020304 gives 04 03 02 01; the unsigned cast keeps the
// shift defined for negative words.
template <size_t n> std::vector<uint8_t> wordsToBytes (const std::array<int32_t, n>& words)
{
    std::vector<uint8_t> bytes;
    bytes.reserve (n * 4);

    for (const auto word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((uint8_t) (((uint32_t) word >> shift) & 0xFF));

    return bytes;
}
/** JSON's own form of the number when it reads back exactly, else the 17 significant digits
    that always do. */
juce::String exactNumberText (double value)
{
    const auto text = juce::JSON::toString (juce::var (value));

    if (text.getDoubleValue() == value)
        return text;

    // 32 bytes hold any %.17g output, which is at most 24 characters with sign, point and
    // exponent.
    char digits[32];
    std::snprintf (digits, sizeof (digits), "%.17g", value);
    return digits;
}
} // namespace

juce::String FilterCoefficientForms::toText (const double* values, size_t count, int maximumDecimalPlaces)
{
    juce::Array<juce::var> array;

    for (size_t i = 0; i < count; ++i)
        array.add (values[i]);

    // The true argument keeps the array on one line; unlike toReadBackText, the decimal-place
    // limit may round the values.
    return juce::JSON::toString (juce::var (array), true, maximumDecimalPlaces);
}

juce::String FilterCoefficientForms::toReadBackText (const std::vector<double>& values)
{
    juce::StringArray numbers;

    for (const auto value : values)
        numbers.add (exactNumberText (value));

    return "[" + numbers.joinIntoString (", ") + "]";
}

std::optional<std::vector<double>> FilterCoefficientForms::parse (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;

    const auto parsed = juce::JSON::parse (text);

    if (!parsed.isArray())
        return std::nullopt;

    std::vector<double> numbers;

    for (const auto& element : *parsed.getArray())
        numbers.push_back ((double) element);

    return numbers;
}

std::vector<uint8_t> FilterCoefficientForms::toDeviceBytes (const shared::Filter::BiquadCoefficients& coefficients)
{
    return wordsToBytes (shared::Filter::CoefficientUtilities::toXmosFixedPointIntFormat (coefficients));
}

std::vector<uint8_t> FilterCoefficientForms::toDeviceBytes (const shared::Filter::SvfCoefficients& coefficients)
{
    return wordsToBytes (shared::Filter::CoefficientUtilities::toXmosFixedPointIntFormat (coefficients));
}

std::vector<double> FilterCoefficientForms::fromDeviceBytes (const uint8_t* bytes, size_t count)
{
    std::vector<double> values;

    for (size_t i = 0; i < count; ++i)
    {
        const auto* word = bytes + 4 * i;
        // The int32 cast restores the sign, so bytes 00 00 00 C0 give 0xC0000000, which is -2^30
        // and divides to -1.0.
        const auto raw = (int32_t) ((uint32_t) word[0] | (uint32_t) word[1] << 8 | (uint32_t) word[2] << 16 |
                                    (uint32_t) word[3] << 24);
        values.push_back ((double) raw / oneInFixedPoint);
    }

    return values;
}

std::vector<double> FilterCoefficientForms::fromReceivedBytes (const uint8_t* bytes, size_t received, size_t count)
{
    // Only whole words are decoded: 10 received bytes with count 5 decode 2 words, and the resize
    // pads the other 3 with 0.
    auto values = fromDeviceBytes (bytes, std::min (received / 4, count));
    values.resize (count, 0.0);
    return values;
}
