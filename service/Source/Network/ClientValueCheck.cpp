/*
 * Sorts the param's current value and the client's incoming one into number, text or other, and
 * returns the phrase of the first rule the pair breaks, or an empty string when none.
 */
#include "Network/ClientValueCheck.h"

#include "model/WholeNumber.h"

#include <cmath>

namespace
{
enum class Kind
{
    number,
    text,
    other
};

Kind kindOf (const juce::var& value)
{
    // A bool counts as a number, so it may replace a number and be replaced by one.
    if (value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
        return Kind::number;

    return value.isString() ? Kind::text : Kind::other;
}

/** Whether the text is a finite decimal number, spaces around it allowed. */
bool readsAsNumber (const juce::var& text)
{
    return shared::parseWholeNumber (text, shared::Fractions::truncated).has_value();
}
} // namespace

juce::String ClientValueCheck::whyRefused (const juce::var& current, const juce::var& incoming)
{
    // Checked before the kinds, since a NaN double would otherwise pass as a number.
    if (incoming.isDouble() && !std::isfinite ((double) incoming))
        return "a non-finite value";

    const auto kind = kindOf (incoming);

    if (kind == Kind::other)
        return "a value that is not a number or a text";

    switch (kindOf (current))
    {
        case Kind::number:
            if (kind == Kind::text && !readsAsNumber (incoming))
                return "a text that is not a number";

            break;

        case Kind::text:
            if (kind == Kind::number)
                return "a number for a text";

            break;

        // A param without `value` reads as void here, so it takes any number or text.
        case Kind::other:
            break;
    }

    return {};
}
