#pragma once

#include <juce_osc/juce_osc.h>

namespace corvane::network
{
/** Matches OSC address patterns against OSC addresses.

    Follows OSC 1.0 pattern matching symbol by symbol ('?', '*', "[a-z]", "[!abc]", "{one,two}"),
    in time proportional to the pattern's length times the address's, without recursion: a peer's
    pattern cannot exhaust the stack or keep the message thread busy however many wildcards it
    holds. A pattern with an unclosed '[' or '{' matches nothing.
*/
struct CorvaneOSCPatternMatcher
{
    /** True when every symbol of the pattern matches the address's symbol at the same place. */
    static bool matches (const juce::OSCAddressPattern& pattern, const juce::OSCAddress& address);

    /** True when one symbol of a pattern (the text between two '/') matches one symbol of an address. */
    static bool matchesSymbol (const juce::String& patternSymbol, const juce::String& addressSymbol);
};
} // namespace corvane::network
