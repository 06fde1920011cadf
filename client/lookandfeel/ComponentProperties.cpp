/*
 * Reads named component properties as typed values. Each falls back to the given default when the
 * property is absent, and the numeric readers also fall back when the value is not numeric or not
 * finite.
 */
#include "ComponentProperties.h"

#include <cmath>

namespace ComponentProperties
{
namespace
{
const juce::var* find (const juce::Component& component, const juce::Identifier& name)
{
    return component.getProperties().getVarPointer (name);
}

bool isNumber (const juce::var& value)
{
    // Booleans count as numbers, so true reads as 1.
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}
} // namespace

int readInt (const juce::Component& component, const juce::Identifier& name, int defaultValue)
{
    const auto* value = find (component, name);

    if (value == nullptr || !isNumber (*value))
        return defaultValue;

    const auto number = (double) *value;
    // Clamping to one billion either way keeps the cast to int within range.
    return std::isfinite (number) ? (int) juce::jlimit (-1.0e9, 1.0e9, number) : defaultValue;
}

float readFloat (const juce::Component& component, const juce::Identifier& name, float defaultValue)
{
    const auto* value = find (component, name);

    if (value == nullptr || !isNumber (*value))
        return defaultValue;

    const auto number = (float) (double) *value;
    return std::isfinite (number) ? number : defaultValue;
}

bool readBool (const juce::Component& component, const juce::Identifier& name, bool defaultValue)
{
    const auto* value = find (component, name);
    // Any value that is present, of whatever type, goes through juce::var's bool conversion
    // without a type check.
    return value == nullptr ? defaultValue : (bool) *value;
}

juce::String readString (const juce::Component& component, const juce::Identifier& name)
{
    const auto* value = find (component, name);
    return value == nullptr ? juce::String() : value->toString();
}
} // namespace ComponentProperties
