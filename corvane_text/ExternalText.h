#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace shared
{
/** Turns bytes from outside the program (a peer, a renderer, the device, a file, the environment,
    another process) into text.

    JUCE's own conversions trust their input: a String built from bytes that are not UTF-8 (a
    Latin-1 name, an overlong zero such as C0 80, a lone continuation byte, a character cut at the
    end) is sized by decoding characters and then copied byte for byte, so it or a later copy of it
    writes past its buffer. JUCE's CharPointer_UTF8::isValidString lets overlong forms through. Every
    function here takes the bytes with their length, accepts only well-formed UTF-8 (no overlong
    form, surrogate, code point above U+10FFFF or zero byte) and either refuses the rest or replaces
    each ill-formed sequence with U+FFFD; either way it writes one log line naming the source, limited
    per source (see ExternalTextLog). Any thread. */
class ExternalText
{
public:
    /** Whether the bytes are well-formed UTF-8 without a zero byte. */
    static bool isWellFormed (const void* data, size_t numBytes) noexcept;

    /** The text of the bytes; nothing, with a log line naming source, when they are not
        well-formed UTF-8. */
    static std::optional<juce::String> refuseInvalid (const void* data, size_t numBytes, const juce::String& source);
    static std::optional<juce::String> refuseInvalid (const std::string& bytes, const juce::String& source);

    /** The text of the bytes with every ill-formed sequence (and every zero byte) replaced by
        U+FFFD, with a log line naming source when one was. */
    static juce::String replaceInvalid (const void* data, size_t numBytes, const juce::String& source);
    static juce::String replaceInvalid (const std::string& bytes, const juce::String& source);

    /** The length of the UTF-8 byte-order mark (EF BB BF) that some editors write at the start of
        a text file: 3 when the bytes start with it, else 0. */
    static size_t byteOrderMarkLength (const void* data, size_t numBytes) noexcept;

    /** The number of bytes before the first zero byte within capacity: the length of a name in a
        fixed field, or of a C string whose buffer size is known. */
    static size_t terminatedLength (const void* data, size_t capacity) noexcept;

    /** The text of a fixed name field of capacity bytes (from the device): its bytes up to the first
        zero byte; a name that fills the field without one loses a character cut by the field's end.
        Ill-formed bytes are replaced as replaceInvalid does. */
    static juce::String fromField (const void* data, size_t capacity, const juce::String& source);

    /** The longest start of text whose UTF-8 form takes at most maxBytes bytes: cut after a whole
        character, as a fixed name field of maxBytes + 1 bytes with its terminator holds it. */
    static juce::String cutToBytes (const juce::String& text, size_t maxBytes);

    /** The text of UTF-16 code units (a USB string descriptor), each lone surrogate replaced by
        U+FFFD, with a log line naming source when one was; stops at a zero unit. */
    static juce::String replaceInvalidUtf16 (const juce::uint16* units, size_t count, const juce::String& source);
};

/** The log of ill-formed outside text: the first refusal from each source is written in full, later
    ones are counted and reported at most once per summaryPeriodMs in one line, so no renderer,
    peer or device can grow the log without bound. Any thread. */
class ExternalTextLog
{
public:
    static constexpr juce::uint32 summaryPeriodMs = 10000;

    /** How many sources are remembered; beyond that the quietest are forgotten. */
    static constexpr size_t maxSources = 64;

    /** Notes one piece of ill-formed text from source; `outcome` says what became of it ("refused",
        "shown with replacement characters"). */
    static void noteInvalid (const juce::String& source, const juce::String& outcome, const void* data,
                             size_t numBytes);

    /** Forgets every source, so the next text from each is logged in full again (a test starts
        from a fresh log this way). */
    static void forgetSources();
};
} // namespace shared
