#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** Writes JSON in the layout of JUCE's JSON formatter (multi-line, CRLF line ends, two spaces of
    indent per level), but keeps text outside ASCII as UTF-8 (JUCE 7 escapes it as \u, and its
    parser cannot read escaped surrogate pairs back) and writes doubles with at most a given
    number of decimals, always with a decimal point (or JUCE's exponent form when very large),
    and values that are not finite as null. Integers stay integers. */
class JsonWriter
{
public:
    JsonWriter (juce::MemoryOutputStream& output, int maximumDecimalPlaces);

    /** Writes `value`; objects and arrays span lines, indented from `indent` spaces. */
    void write (const juce::var& value, int indent);

private:
    void writeDouble (double d);
    void writeString (const juce::String& text);
    void writeArray (const juce::Array<juce::var>& array, int indent);
    void writeObject (juce::DynamicObject& object, int indent);

    juce::MemoryOutputStream& out;
    const int maximumDecimalPlaces;
};
} // namespace shared
