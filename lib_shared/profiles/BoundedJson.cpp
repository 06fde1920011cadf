#include "profiles/BoundedJson.h"
#include "corvane_text/ExternalText.h"

#include <cstdint>
#include <limits>
#include <new>

namespace shared
{
namespace
{
// Profile trees and peer messages are a handful of levels deep.
constexpr int maximumNestingDepth = 256;
constexpr int maximumNumberLength = 40;
// JUCE accumulates an exponent in an int; nine digits always fit.
constexpr int maximumExponentDigits = 9;

bool isAsciiDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

/** Walks JSON text as JUCE's parser would read it, without recursion, and says whether the parser
    may be given it. Characters are read through the same UTF-8 pointer JUCE's parser uses, so both
    see the same characters. */
class JsonBoundsCheck
{
public:
    explicit JsonBoundsCheck (const juce::String& text)
        : p (text.getCharPointer())
    {
    }

    juce::Result run()
    {
        // JUCE's parser reads one object or array after leading whitespace and nothing after it;
        // anything else fails or gives void at the top level, without recursion.
        p = p.findEndOfWhitespace();

        if (*p != '{' && *p != '[')
            return juce::Result::ok();

        int depth = 0;

        while (!p.isEmpty())
        {
            const auto c = *p;

            if (c == '"' || c == '\'')
            {
                ++p;
                skipString (c);
            }
            else if (c == '{' || c == '[')
            {
                ++p;

                if (++depth > maximumNestingDepth)
                    return juce::Result::fail ("JSON text nested more than " + juce::String (maximumNestingDepth) +
                                               " levels deep refused");
            }
            else if (c == '}' || c == ']')
            {
                ++p;

                // The walk starts at an opener and stops when the top level closes, so a closer
                // never takes the depth below zero.
                if (--depth == 0)
                    return juce::Result::ok();
            }
            else if (c == '-' || isAsciiDigit (c))
            {
                const auto number = checkNumber();

                if (number.failed())
                    return number;
            }
            else
            {
                ++p;
            }
        }

        return juce::Result::ok(); // unterminated: JUCE's parser reports it
    }

private:
    /** Past the closing quote, or to the end of unterminated text. A backslash takes the next
        character whatever it is; the four hex digits of \u are plain characters here. */
    void skipString (juce::juce_wchar quote)
    {
        while (!p.isEmpty())
        {
            const auto c = p.getAndAdvance();

            if (c == quote)
                return;

            if (c == '\\' && !p.isEmpty())
                ++p;
        }
    }

    /** A number as JUCE reads it: an optional '-' and whitespace, integer digits (accumulated in a
        signed 64-bit value), then, read as a double, a fraction and an exponent. */
    juce::Result checkNumber()
    {
        const auto start = p;

        if (*p == '-')
        {
            // JUCE takes the character after '-' and whitespace as a digit unchecked: a quote or
            // bracket there would be read differently here, and the end of the text read past.
            p = (p + 1).findEndOfWhitespace();

            if (!isAsciiDigit (*p))
                return juce::Result::fail ("JSON number without digits refused");
        }

        constexpr auto largest = (std::uint64_t) std::numeric_limits<std::int64_t>::max();
        std::uint64_t magnitude = 0;
        bool outOfRange = false;

        for (; isAsciiDigit (*p); ++p)
        {
            const auto digit = (std::uint64_t) (*p - '0');

            if (magnitude > (largest - digit) / 10)
                outOfRange = true;
            else
                magnitude = magnitude * 10 + digit;
        }

        if (*p == '.')
            for (++p; isAsciiDigit (*p); ++p)
            {
            }

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            int significantDigits = 0;

            for (; isAsciiDigit (*p); ++p)
                if (significantDigits > 0 || *p != '0')
                    ++significantDigits;

            outOfRange = outOfRange || significantDigits > maximumExponentDigits;
        }

        if (start.lengthUpTo (p) > (size_t) maximumNumberLength)
            return juce::Result::fail ("JSON number longer than " + juce::String (maximumNumberLength) +
                                       " characters refused");

        if (outOfRange)
            return juce::Result::fail ("JSON number out of range refused");

        return juce::Result::ok();
    }

    juce::String::CharPointerType p;
};
} // namespace

juce::Result parseBoundedJson (const juce::String& text, juce::var& result)
{
    result = juce::var();

    // JUCE steps over a character by the length its first byte announces, so a UTF-8 sequence cut
    // off at the end of the text would take both the check below and JUCE's parser past the text.
    const auto numBytes = juce::jmin (text.getNumBytesAsUTF8(), (size_t) std::numeric_limits<int>::max());

    if (!shared::ExternalText::isWellFormed (text.toRawUTF8(), numBytes))
        return juce::Result::fail ("JSON text that is not valid UTF-8 refused");

    try
    {
        const auto bounds = JsonBoundsCheck (text).run();

        if (bounds.failed())
            return bounds;

        juce::var parsed;
        const auto parse = juce::JSON::parse (text, parsed);

        if (parse.failed())
            return parse;

        result = std::move (parsed);
        return parse;
    }
    catch (const std::bad_alloc&)
    {
        result = juce::var();
        return juce::Result::fail ("Not enough memory to parse JSON text");
    }
}
} // namespace shared
