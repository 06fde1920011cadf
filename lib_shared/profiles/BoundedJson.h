#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** Parses JSON text that comes from outside the program (a file a user dropped in, a peer) with
    juce::JSON::parse, after refusing text that JUCE's parser cannot read safely.

    JUCE's parser recurses once per object or array, so deep nesting would overflow the stack, and
    it accumulates a number's digits in fixed-size integers, so long digit runs overflow. The text
    is refused when it is not well-formed UTF-8 (JUCE steps over a character by the length its first
    byte announces, so a cut-off sequence at the end would be read past). It is then read the way
    JUCE's lexer reads it (strings in double or single quotes, backslash escapes, a '-' that takes
    the next character as its first digit) up to the end of the top-level object or array, and
    refused when it nests more than 256 levels deep, holds a number of more
    than 40 characters, a number whose integer digits do not fit 64 bits or whose exponent has more
    than 9 digits, or a '-' not followed by a digit.

    Returns a failure with a message saying why when the text is refused or does not parse, and
    leaves `result` void then. Otherwise `result` is what juce::JSON::parse gives: the top-level
    object or array (void for empty text); text after it is not read. */
juce::Result parseBoundedJson (const juce::String& text, juce::var& result);
} // namespace shared
