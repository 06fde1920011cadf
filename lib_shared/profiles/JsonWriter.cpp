/*
 * Serialises a juce::var tree as JSON text into a MemoryOutputStream. write picks a branch by the
 * var's kind, and writeArray and writeObject call write again for each element with the indent
 * grown by two spaces, so nesting is handled by recursion. Strings are escaped one code point at a
 * time, doubles are cut to the configured number of decimals with trailing zeros dropped, and
 * every line ends in CRLF.
 */
#include "profiles/JsonWriter.h"

namespace shared
{
namespace
{
constexpr int indentSize = 2;
constexpr const char* lineEnd = "\r\n";
constexpr double largestFixedPointValue = 1.0e15;
} // namespace

JsonWriter::JsonWriter (juce::MemoryOutputStream& output, int decimalPlaces)
    : out (output)
    , maximumDecimalPlaces (decimalPlaces)
{
}

void JsonWriter::write (const juce::var& v, int indent)
{
    if (v.isString())
        writeString (v.toString());
    else if (v.isBool())
        out << (static_cast<bool> (v) ? "true" : "false");
    else if (v.isInt() || v.isInt64())
        out << v.toString();
    else if (v.isDouble())
        writeDouble (static_cast<double> (v));
    else if (auto* array = v.getArray())
        writeArray (*array, indent);
    else if (auto* object = v.getDynamicObject())
        writeObject (*object, indent);
    else
        out << "null"; // void, undefined, and kinds JSON cannot hold
}

void JsonWriter::writeDouble (double d)
{
    if (!std::isfinite (d))
    {
        out << "null";
        return;
    }

    // Whole digits beyond 64 bits overflow JUCE's number parser, so readers refuse them:
    // large values are written the way JUCE writes them, with an exponent.
    if (maximumDecimalPlaces <= 0 || std::abs (d) >= largestFixedPointValue)
    {
        out << juce::var (d).toString();
        return;
    }

    // juce::String (double, n) gives n decimals in fixed point: 1.5 with 4 places gives "1.5000",
    // trimmed to "1.5"; 2.0 gives "2.0000", trimmed to "2." and then made "2.0", so a double
    // always reads back as a double.
    auto text = juce::String (d, maximumDecimalPlaces);

    // Trimming only when a point is present keeps the zeros of a whole number such as "100".
    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");

        if (text.endsWithChar ('.'))
            text << '0';
    }

    out << text;
}

void JsonWriter::writeString (const juce::String& text)
{
    out << '"';

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        // getAndAdvance yields whole code points, so characters outside ASCII reach the default
        // branch and are written back as UTF-8 unescaped.
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\b':
                out << "\\b";
                break;
            case '\f':
                out << "\\f";
                break;
            case '\t':
                out << "\\t";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\n':
                out << "\\n";
                break;
            default:
                if (c < 32)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
                break;
        }
    }

    out << '"';
}

void JsonWriter::writeArray (const juce::Array<juce::var>& array, int indent)
{
    out << '[';

    // An empty array is written as [] on one line; otherwise each element gets its own line at the
    // deeper indent.
    if (!array.isEmpty())
    {
        out << lineEnd;

        for (int i = 0; i < array.size(); ++i)
        {
            out.writeRepeatedByte (' ', (size_t) (indent + indentSize));
            write (array.getReference (i), indent + indentSize);
            // A comma follows every element but the last.
            out << (i < array.size() - 1 ? "," : "") << lineEnd;
        }

        out.writeRepeatedByte (' ', (size_t) indent);
    }

    out << ']';
}

void JsonWriter::writeObject (juce::DynamicObject& object, int indent)
{
    // Unlike arrays, objects always break the line, so an empty object spans two lines ending in a
    // brace at the current indent.
    out << '{' << lineEnd;
    const auto& properties = object.getProperties();

    for (int i = 0; i < properties.size(); ++i)
    {
        out.writeRepeatedByte (' ', (size_t) (indent + indentSize));
        // Property names go through writeString, so they are escaped like any string value.
        writeString (properties.getName (i).toString());
        out << ": ";
        write (properties.getValueAt (i), indent + indentSize);
        out << (i < properties.size() - 1 ? "," : "") << lineEnd;
    }

    out.writeRepeatedByte (' ', (size_t) indent);
    out << '}';
}
} // namespace shared
