#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::network
{
/** A strict reader of JUCE's binary forms (compressed ints, zero-terminated UTF-8 text, the var
    and ValueTree stream forms) over bytes that came from a peer. Unlike JUCE's own readers it
    never substitutes defaults for missing bytes: every read checks lengths and counts against
    the bytes that remain before it allocates, and reports failure instead. After a failed read
    the position is unspecified and the caller stops.
*/
class BinaryFormReader
{
public:
    /** Reads `size` bytes at `data`; the bytes must outlive the reader. */
    BinaryFormReader (const void* data, size_t size) noexcept;

    /** True when every byte has been read. */
    bool isExhausted() const noexcept { return position >= end; }

    /** The number of bytes not yet read. */
    size_t getNumBytesRemaining() const noexcept { return (size_t) (end - position); }

    /** One byte. */
    bool readByte (juce::uint8& result) noexcept;

    /** An int in OutputStream::writeCompressedInt form. */
    bool readCompressedInt (int& result) noexcept;

    /** Valid UTF-8 text up to and including its zero byte. */
    bool readString (juce::String& result);

    /** Valid UTF-8 text up to and including its zero byte, left where it is: `text` points into
        the reader's bytes (valid as long as they are) and `length` excludes the zero byte. For a
        caller that only compares the text and so need not copy it. */
    bool readStringInPlace (const char*& text, size_t& length) noexcept;

    /** A var in var::writeToStream form. */
    bool readVar (juce::var& result);

    /** A tree in ValueTree::writeToStream form; an invalid tree (empty type, no properties, no
        children) reads as an invalid tree. */
    bool readTree (juce::ValueTree& result);

private:
    bool readVar (juce::var& result, int depth);
    bool readValidTree (juce::ValueTree& result, const juce::String& type, int depth);
    bool readChild (juce::ValueTree& result, int depth);

    const juce::uint8* position;
    const juce::uint8* end;
};
} // namespace corvane::network
