#include "Device/USB/Common/FilterCoefficientForms.h"

#include "eq/CoefficientUtilities.h"

namespace
{
constexpr double oneInFixedPoint = 1073741824.0; // 2^30

template <size_t n> std::vector<uint8_t> wordsToBytes (const std::array<int32_t, n>& words)
{
    std::vector<uint8_t> bytes;
    bytes.reserve (n * 4);

    for (const auto word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((uint8_t) (((uint32_t) word >> shift) & 0xFF));

    return bytes;
}
} // namespace

juce::String FilterCoefficientForms::toText (const double* values, size_t count, int maximumDecimalPlaces)
{
    juce::Array<juce::var> array;

    for (size_t i = 0; i < count; ++i)
        array.add (values[i]);

    return juce::JSON::toString (juce::var (array), true, maximumDecimalPlaces);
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
        const auto raw = (int32_t) ((uint32_t) word[0] | (uint32_t) word[1] << 8 | (uint32_t) word[2] << 16 |
                                    (uint32_t) word[3] << 24);
        values.push_back ((double) raw / oneInFixedPoint);
    }

    return values;
}
