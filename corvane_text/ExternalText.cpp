/*
 * Turns bytes from outside into juce::String only as well-formed UTF-8. sequenceAt checks one
 * sequence at a time, and isWellFormed, refuseInvalid and replaceInvalid walk a buffer with it,
 * either refusing the buffer or writing one replacement per maximal ill-formed start. fromField
 * and replaceInvalidUtf16 handle fixed-size fields and UTF-16 units on top of that. Every
 * ill-formed text is reported through one process-wide SourceLimiter, which logs the first per
 * source in full and later ones as periodic counts.
 */
#include "corvane_text/ExternalText.h"

#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace shared
{
namespace
{
/** The well-formed sequence at p: its length (1 to 4), or 0 when ill-formed; then `bad` is the
    length of its maximal ill-formed start (at least 1), which one U+FFFD replaces. */
size_t sequenceAt (const juce::uint8* p, size_t available, size_t& bad) noexcept
{
    const auto lead = p[0];

    // A zero byte falls through to the ill-formed case, so text holding a NUL is never
    // well-formed.
    if (lead != 0 && lead < 0x80)
        return 1;

    size_t continuations = 0;
    juce::uint8 low = 0x80, high = 0xbf; // the range of the byte after the lead

    if (lead >= 0xc2 && lead <= 0xdf)
        continuations = 1;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        continuations = 2;
        low = lead == 0xe0 ? 0xa0 : 0x80;  // overlong forms
        high = lead == 0xed ? 0x9f : 0xbf; // surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        continuations = 3;
        low = lead == 0xf0 ? 0x90 : 0x80;  // overlong forms
        high = lead == 0xf4 ? 0x8f : 0xbf; // beyond U+10FFFF
    }
    else
    {
        bad = 1; // a zero byte, a continuation byte without a lead, C0, C1, F5 to FF
        return 0;
    }

    for (size_t i = 1; i <= continuations; ++i)
    {
        const auto first = i == 1;

        // Only the first continuation has the narrowed range. For example with E0 80, 80 is below
        // A0, so bad is 1 and 80 is judged again on its own; E2 82 at the buffer's end gives bad
        // 2, one replacement for both bytes.
        if (i >= available || p[i] < (first ? low : 0x80) || p[i] > (first ? high : 0xbf))
        {
            bad = i;
            return 0;
        }
    }

    return continuations + 1;
}

juce::String sizedText (const void* data, size_t numBytes)
{
    // Well-formed UTF-8 only reaches here, which JUCE's sized conversion copies as it stands.
    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) numBytes);
}

juce::String hexPreview (const void* data, size_t numBytes)
{
    constexpr size_t shown = 16;
    // At most the first 16 bytes in hex, with " ..." when more follow.
    auto text = juce::String::toHexString (data, (int) juce::jmin (numBytes, shown));
    return numBytes > shown ? text + " ..." : text;
}

class SourceLimiter
{
public:
    void note (const juce::String& source, const juce::String& outcome, const void* data, size_t numBytes)
    {
        juce::String line;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto now = juce::Time::getMillisecondCounter();

            // Only a source not yet known can push the map past maxSources, so only then are
            // entries dropped.
            if (sources.find (source) == sources.end() && sources.size() >= ExternalTextLog::maxSources)
                forgetQuietSources (now);

            const auto [entry, isNew] = sources.try_emplace (source);
            auto& record = entry->second;

            if (isNew)
            {
                record.lastLineTime = now;
                // The first ill-formed text of a source is logged in full with a hex preview; the
                // line is written after the mutex is released.
                line = "Text from " + source + " is not UTF-8 (" + juce::String ((juce::int64) numBytes) +
                       " bytes: " + hexPreview (data, numBytes) + "), " + outcome;
            }
            else if (++record.unreported > 0 && now - record.lastLineTime >= ExternalTextLog::summaryPeriodMs)
            {
                // Later texts only raise the count. A summary line is made once summaryPeriodMs
                // has passed since the last line, so a count stays unlogged until another text
                // comes after that.
                line = juce::String (record.unreported) + " more texts from " + source +
                       " were not UTF-8 in the last " + juce::String ((now - record.lastLineTime) / 1000) + " s, " +
                       outcome;
                record.unreported = 0;
                record.lastLineTime = now;
            }
        }

        if (line.isNotEmpty())
            juce::Logger::writeToLog (line);
    }

    void forget()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        sources.clear();
    }

private:
    struct Record
    {
        int unreported = 0;
        juce::uint32 lastLineTime = 0;
    };

    void forgetQuietSources (juce::uint32 now)
    {
        for (auto it = sources.begin(); it != sources.end();)
            it =
                now - it->second.lastLineTime >= ExternalTextLog::summaryPeriodMs ? sources.erase (it) : std::next (it);

        // When no source was quiet enough, the first in key order is dropped so the new one fits.
        if (sources.size() >= ExternalTextLog::maxSources)
            sources.erase (sources.begin());
    }

    std::mutex mutex;
    std::map<juce::String, Record> sources;
};

SourceLimiter& limiter()
{
    static SourceLimiter instance;
    return instance;
}

constexpr juce::uint8 replacementCharacter[]{0xef, 0xbf, 0xbd};
} // namespace

bool ExternalText::isWellFormed (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    size_t bad = 0;

    // Empty input is well-formed; the first ill-formed start ends the walk.
    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceAt (bytes + i, numBytes - i, bad);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

std::optional<juce::String> ExternalText::refuseInvalid (const void* data, size_t numBytes, const juce::String& source)
{
    // Past the int range, sizedText could not pass the size, so such input is refused like
    // ill-formed bytes.
    if (numBytes > (size_t) std::numeric_limits<int>::max() || !isWellFormed (data, numBytes))
    {
        ExternalTextLog::noteInvalid (source, "refused", data, numBytes);
        return std::nullopt;
    }

    return sizedText (data, numBytes);
}

std::optional<juce::String> ExternalText::refuseInvalid (const std::string& bytes, const juce::String& source)
{
    return refuseInvalid (bytes.data(), bytes.size(), source);
}

juce::String ExternalText::replaceInvalid (const void* data, size_t numBytes, const juce::String& source)
{
    // Three bytes stand for each byte replaced at most, so the cleaned text's size stays an int.
    numBytes = juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max() / 3);

    // Bytes past that cap are left out of the result, and well-formed input is copied without a
    // log line.
    if (isWellFormed (data, numBytes))
        return sizedText (data, numBytes);

    ExternalTextLog::noteInvalid (source, "shown with replacement characters", data, numBytes);

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::MemoryOutputStream cleaned (numBytes + 16);

    for (size_t i = 0; i < numBytes;)
    {
        size_t bad = 0;
        const auto length = sequenceAt (bytes + i, numBytes - i, bad);

        if (length > 0)
        {
            cleaned.write (bytes + i, length);
            i += length;
        }
        else
        {
            cleaned.write (replacementCharacter, sizeof (replacementCharacter));
            // This skips the whole maximal ill-formed start, so E2 82 followed by a letter gives
            // one replacement, then the letter.
            i += bad;
        }
    }

    return sizedText (cleaned.getData(), cleaned.getDataSize());
}

juce::String ExternalText::replaceInvalid (const std::string& bytes, const juce::String& source)
{
    return replaceInvalid (bytes.data(), bytes.size(), source);
}

size_t ExternalText::byteOrderMarkLength (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // Only the three-byte mark counts; anything else, or fewer than three bytes, gives 0.
    return numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? 3 : 0;
}

size_t ExternalText::terminatedLength (const void* data, size_t capacity) noexcept
{
    const auto* end = static_cast<const char*> (std::memchr (data, 0, capacity));
    // The result is capacity when no zero byte occurs, so a full field takes every byte; capacity
    // 0 gives 0.
    return end != nullptr ? (size_t) (end - static_cast<const char*> (data)) : capacity;
}

juce::String ExternalText::fromField (const void* data, size_t capacity, const juce::String& source)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    auto length = terminatedLength (data, capacity);

    if (length == capacity)
    {
        // The field's end cut the name: a last character begun within the last three bytes whose
        // continuation bytes all arrived but not all of them is the field's cut, not a fault.
        for (size_t back = 1; back <= juce::jmin ((size_t) 3, length); ++back)
        {
            const auto byte = bytes[length - back];

            if ((byte & 0xc0) == 0x80)
                continue;

            // For example, capacity 4 holding a b E2 82: 82 is skipped, E2 needs 3 bytes but only
            // 2 are there, so length becomes 2 and the result is ab.
            const size_t needed = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;

            if (needed > back)
                length -= back;

            break;
        }
    }

    return replaceInvalid (data, length, source);
}

juce::String ExternalText::cutToBytes (const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    size_t used = 0;
    int characters = 0;

    // Counts the whole characters whose UTF-8 bytes still fit; for example aé with maxBytes 2
    // keeps 1 character, since é needs 2 more bytes.
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p, ++characters)
    {
        const auto bytes = juce::CharPointer_UTF8::getBytesRequiredFor (*p);

        if (used + bytes > maxBytes)
            break;

        used += bytes;
    }

    return text.substring (0, characters);
}

juce::String ExternalText::replaceInvalidUtf16 (const juce::uint16* units, size_t count, const juce::String& source)
{
    juce::String text;
    bool replaced = false;

    // Stops at the first zero unit or at count, whichever comes first.
    for (size_t i = 0; i < count && units[i] != 0; ++i)
    {
        const juce::uint32 unit = units[i];

        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < count && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff)
        {
            // A high surrogate followed by a low one forms one code point; for example D83D DE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            text += juce::String::charToString (
                (juce::juce_wchar) (0x10000 + ((unit - 0xd800) << 10) + (juce::uint32) (units[i + 1] - 0xdc00)));
            ++i;
        }
        else if (unit >= 0xd800 && unit <= 0xdfff)
        {
            // A surrogate without its partner becomes U+FFFD.
            text += juce::String::charToString ((juce::juce_wchar) 0xfffd);
            replaced = true;
        }
        else
        {
            text += juce::String::charToString ((juce::juce_wchar) unit);
        }
    }

    if (replaced)
        ExternalTextLog::noteInvalid (source, "shown with replacement characters", units,
                                      count * sizeof (juce::uint16));

    return text;
}

void ExternalTextLog::noteInvalid (const juce::String& source, const juce::String& outcome, const void* data,
                                   size_t numBytes)
{
    limiter().note (source, outcome, data, numBytes);
}

void ExternalTextLog::forgetSources()
{
    limiter().forget();
}
} // namespace shared
