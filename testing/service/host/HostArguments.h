#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane::test
{
/** The words of one request line after the command's name, with typed accessors. Each accessor
    throws HostCommandError with a reason naming the argument when it is missing or malformed, so
    handlers read their arguments without checking each one. */
class HostArguments
{
public:
    /** Splits a request line: words separated by single spaces; a word that starts with '{' or
        '[' starts the trailing JSON argument, which runs to the end of the line. Throws
        HostCommandError for an empty line or an empty word (two spaces in a row). The first
        word is the command's name. */
    static HostArguments parse (const juce::String& line);

    const juce::String& getCommand() const noexcept { return command; }

    /** The number of arguments after the name. */
    int size() const noexcept { return words.size(); }

    /** Argument `index` as it was written. */
    juce::String word (int index) const;

    /** Argument `index` as a hexadecimal number (an optional "0x" prefix, at most 8 digits). */
    juce::uint32 hex (int index) const;

    /** Argument `index` as a hexadecimal number of at most 16 bits. */
    juce::uint16 hex16 (int index) const;

    /** Argument `index` as a decimal integer (optionally signed) or "0x" hexadecimal. */
    juce::int64 integer (int index) const;

    /** Argument `index` parsed as JSON. */
    juce::var json (int index) const;

    /** Argument `index` as bytes written in hexadecimal, two digits each ("0a1b"). */
    std::vector<uint8_t> bytes (int index) const;

    /** Argument `index` as a JSON array of integers, each within [minimum, maximum]. */
    std::vector<juce::int64> integers (int index, juce::int64 minimum, juce::int64 maximum) const;

    /** The arguments from `index` on joined by single spaces again, as written (a text with
        spaces, such as a button's); throws when there is none. */
    juce::String rest (int index) const;

    /** The arguments from `index` on, as "key=value" pairs (for filters). */
    juce::StringPairArray pairs (int index) const;

    /** Whether argument `index` exists. */
    bool has (int index) const noexcept { return index < words.size(); }

private:
    juce::String command;
    juce::StringArray words;
};
} // namespace corvane::test
