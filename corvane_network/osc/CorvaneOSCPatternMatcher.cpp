/*
 * Matches OSC address patterns against concrete addresses one '/'-separated symbol at a time. Each
 * pair of symbols is decoded into code points and run through a position-set simulation: for each
 * pattern element, the set of target prefix lengths that could have been consumed so far is
 * advanced. Bracket sets and brace alternatives are parsed inline by CharSet::parse and
 * parseAlternatives when the scan reaches them. No state is kept between calls.
 */
#include "osc/CorvaneOSCPatternMatcher.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane::network
{
namespace
{
using Chars = std::vector<juce::juce_wchar>;

// Decoding to code points lets one pattern element compare against one character of a multibyte
// address, not one UTF-8 byte.
Chars toChars (const juce::String& text)
{
    Chars chars;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    return chars;
}

// Splits at '/' and drops empty pieces, so "/a//b/" yields the two symbols "a" and "b".
juce::StringArray symbolsOf (const juce::String& address)
{
    juce::StringArray symbols;
    symbols.addTokens (address, "/", {});
    symbols.removeEmptyStrings (false);
    return symbols;
}

/** "[...]": the ranges it holds and whether it is negated; pos starts after '[' and ends after ']'. */
struct CharSet
{
    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> ranges;
    bool negated = false;

    bool contains (juce::juce_wchar c) const
    {
        const auto inRanges =
            std::any_of (ranges.begin(), ranges.end(), [c] (const auto& r) { return r.first <= c && c <= r.second; });
        // The != acts as exclusive or: in "[!a-c]", 'b' is inside a range, so true != true gives
        // false.
        return inRanges != negated;
    }

    static bool parse (const Chars& pattern, size_t& pos, CharSet& set)
    {
        // '!' negates only when it is the first character after '['.
        if (pos < pattern.size() && pattern[pos] == '!')
        {
            set.negated = true;
            ++pos;
        }

        while (pos < pattern.size())
        {
            const auto c = pattern[pos++];

            // An immediate ']', as in "[]", closes an empty set. It matches nothing, or matches
            // everything when negated.
            if (c == ']')
                return true;

            // "a-z" is a range; a '-' first or last in the set stands for itself.
            if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != ']')
            {
                // A reversed range such as "z-a" contains no character, because no c satisfies 'z'
                // <= c <= 'a'.
                set.ranges.emplace_back (c, pattern[pos + 1]);
                pos += 2;
            }
            else
            {
                set.ranges.emplace_back (c, c);
            }
        }

        // The pattern ran out before ']', and the caller then treats the whole symbol as not
        // matching.
        return false;
    }
};

/** "{...}": its comma-separated alternatives; pos starts after '{' and ends after '}'. */
bool parseAlternatives (const Chars& pattern, size_t& pos, std::vector<Chars>& alternatives)
{
    // Starting with one empty alternative means "{}" matches the empty string, and "{a,}" holds
    // both "a" and "".
    alternatives.emplace_back();

    while (pos < pattern.size())
    {
        const auto c = pattern[pos++];

        if (c == '}')
            return true;

        if (c == ',')
            alternatives.emplace_back();
        else
            alternatives.back().push_back (c);
    }

    return false;
}
} // namespace

bool CorvaneOSCPatternMatcher::matches (const juce::OSCAddressPattern& pattern, const juce::OSCAddress& address)
{
    // Without wildcards the full texts must be equal, so symbol splitting and its dropping of
    // empty symbols apply only to wildcard patterns.
    if (!pattern.containsWildcards())
        return pattern.toString() == address.toString();

    const auto patternSymbols = symbolsOf (pattern.toString());
    const auto addressSymbols = symbolsOf (address.toString());

    // No pattern element spans a '/', so the two addresses must have the same number of symbols.
    if (patternSymbols.size() != addressSymbols.size())
        return false;

    for (int i = 0; i < patternSymbols.size(); ++i)
        if (!matchesSymbol (patternSymbols[i], addressSymbols[i]))
            return false;

    return true;
}

bool CorvaneOSCPatternMatcher::matchesSymbol (const juce::String& patternSymbol, const juce::String& addressSymbol)
{
    const auto pattern = toChars (patternSymbol);
    const auto target = toChars (addressSymbol);
    const auto length = target.size();

    // reachable[j]: the pattern read so far can match the first j characters of the target.
    std::vector<char> reachable (length + 1, 0), next (length + 1, 0);
    // Before any pattern element is read, only the empty prefix is matched.
    reachable[0] = 1;

    for (size_t pos = 0; pos < pattern.size();)
    {
        std::fill (next.begin(), next.end(), 0);
        const auto c = pattern[pos++];

        if (c == '*')
        {
            // '*' matches zero or more characters, so every length from the smallest reachable one
            // to the end becomes reachable. The early return below keeps at least one entry set,
            // so first is never end().
            const auto first = std::find (reachable.begin(), reachable.end(), 1);
            std::fill (next.begin() + (first - reachable.begin()), next.end(), 1);
        }
        else if (c == '[')
        {
            CharSet set;

            if (!CharSet::parse (pattern, pos, set))
                return false;

            for (size_t j = 0; j < length; ++j)
                if (reachable[j] && set.contains (target[j]))
                    next[j + 1] = 1;
        }
        else if (c == '{')
        {
            std::vector<Chars> alternatives;

            if (!parseAlternatives (pattern, pos, alternatives))
                return false;

            for (size_t j = 0; j <= length; ++j)
                if (reachable[j])
                    for (const auto& alternative : alternatives)
                        if (alternative.size() <= length - j &&
                            std::equal (alternative.begin(), alternative.end(), target.begin() + (std::ptrdiff_t) j))
                            next[j + alternative.size()] = 1;
        }
        else
        {
            for (size_t j = 0; j < length; ++j)
                if (reachable[j] && (c == '?' || target[j] == c))
                    next[j + 1] = 1;
        }

        std::swap (reachable, next);

        // Once no prefix is reachable, no later element can make one reachable again, so the scan
        // stops early.
        if (std::find (reachable.begin(), reachable.end(), 1) == reachable.end())
            return false;
    }

    // Example: "a*c" against "abc": 'a' leaves {1}, '*' gives {1,2,3}, and 'c' matches target[2]
    // from 2, leaving {3}, so reachable[3] makes the result true.
    return reachable[length] != 0;
}
} // namespace corvane::network
