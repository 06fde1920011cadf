#include "corvane_text/ExternalText.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using shared::ExternalText;

namespace
{
const char* const source = "a test peer";

int linesNaming (const corvane::test::LogCapture& log, const juce::String& name)
{
    int count = 0;

    for (const auto& line : log.lines())
        count += line.contains (name) ? 1 : 0;

    return count;
}

/** The bytes of a text as UTF-8, without the terminator. */
std::string bytesOf (const juce::String& text)
{
    return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));

struct Case
{
    const char* name;
    std::string bytes;
    bool wellFormed;
    juce::String replaced; // what replaceInvalid answers
};

const std::vector<Case> cases{
    {"ASCII", "[1] 7.1.4 Studio", true, "[1] 7.1.4 Studio"},
    {"two-, three- and four-byte characters", "Sal\xc3\xa0 \xe2\x82\xac \xf0\x9f\x8e\xb5", true,
     juce::String (juce::CharPointer_UTF8 ("Sal\xc3\xa0 \xe2\x82\xac \xf0\x9f\x8e\xb5"))},
    {"nothing", "", true, ""},
    {"Latin-1", "Sal\xe0 B", false, "Sal" + replacement + " B"},
    {"Latin-1 at the end", "Sal\xe0", false, "Sal" + replacement},
    {"overlong zero C0 80", "a\xc0\x80z", false, "a" + replacement + replacement + "z"},
    {"overlong zero of three bytes", "a\xe0\x80\x80z", false, "a" + replacement + replacement + replacement + "z"},
    {"lone continuation byte", "a\x80z", false, "a" + replacement + "z"},
    {"three-byte character cut at the end", "ab\xe2\x82", false, "ab" + replacement},
    {"four-byte character cut at the end", "ab\xf0\x9f\x8e", false, "ab" + replacement},
    {"surrogate", "a\xed\xa0\x80z", false, "a" + replacement + replacement + replacement + "z"},
    {"beyond U+10FFFF", "a\xf4\x90\x80\x80z", false, "a" + replacement + replacement + replacement + replacement + "z"},
    {"byte F5", "a\xf5z", false, "a" + replacement + "z"},
    {"overlong four-byte form F0 80 80 80", "a\xf0\x80\x80\x80z", false,
     "a" + replacement + replacement + replacement + replacement + "z"},
    // Lead bytes F5 to F7 would begin four-byte forms beyond U+10FFFF: refused whatever follows.
    {"lead byte F5 with three continuation bytes", "a\xf5\x80\x80\x80z", false,
     "a" + replacement + replacement + replacement + replacement + "z"},
    {"lead byte F6 with three continuation bytes", "\xf6\x90\x80\x80", false,
     replacement + replacement + replacement + replacement},
    {"lead byte F7 with three continuation bytes", "\xf7\xbf\xbf\xbf", false,
     replacement + replacement + replacement + replacement},
    {"zero byte inside", std::string ("a\0z", 3), false, "a" + replacement + "z"},
};
} // namespace

TEST (ExternalText, OnlyWellFormedUtf8BecomesTextAndTheRestIsRefusedOrReplaced)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        shared::ExternalTextLog::forgetSources();
        corvane::test::LogCapture log;
        EXPECT_EQ (ExternalText::isWellFormed (c.bytes.data(), c.bytes.size()), c.wellFormed);

        const auto refused = ExternalText::refuseInvalid (c.bytes, source);
        EXPECT_EQ (refused.has_value(), c.wellFormed);

        const auto replaced = ExternalText::replaceInvalid (c.bytes, source);
        EXPECT_EQ (replaced, c.replaced);

        if (c.wellFormed)
        {
            EXPECT_EQ (bytesOf (*refused), c.bytes) << "taken as it came";
            EXPECT_TRUE (log.lines().isEmpty()) << log.all();
        }
        else
        {
            // Both conversions noted it, in one line; the second only counted.
            EXPECT_EQ (linesNaming (log, source), 1) << log.all();
        }

        // Whatever came in, the text and every copy of it are what their byte counts say.
        EXPECT_TRUE (ExternalText::isWellFormed (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8()));
        const auto longer = replaced + "tail" + replaced;
        EXPECT_EQ (longer.getNumBytesAsUTF8(), 2 * replaced.getNumBytesAsUTF8() + 4);
        EXPECT_EQ (replaced.toUpperCase().length(), replaced.length());
    }
}

// Only the bytes within the length count: a character cut by the length is cut, although the byte
// after it (outside the length, in a buffer without a terminator) would complete it.
TEST (ExternalText, NothingBeyondTheLengthIsRead)
{
    struct Cut
    {
        const char* name;
        std::vector<juce::uint8> buffer; // the whole buffer; the text is all of it but its last byte
        juce::String replaced;
    };
    const std::vector<Cut> cuts{
        {"two-byte character", {'a', 0xc3, 0xa9}, "a" + replacement},
        {"three-byte character", {'a', 0xe2, 0x82, 0xac}, "a" + replacement},
        {"four-byte character", {0xf0, 0x9f, 0x8e, 0xb5}, replacement},
    };

    for (const auto& c : cuts)
    {
        SCOPED_TRACE (c.name);
        // A heap block of exactly the text's size, followed by the completing byte elsewhere: a
        // read past the length is caught here by the address sanitizer, and by the result below
        // where the bytes happen to lie in one buffer.
        const auto length = c.buffer.size() - 1;
        std::unique_ptr<juce::uint8[]> exact (new juce::uint8[length]);
        std::copy (c.buffer.begin(), c.buffer.begin() + (std::ptrdiff_t) length, exact.get());

        for (const juce::uint8* data : std::array<const juce::uint8*, 2>{exact.get(), c.buffer.data()})
        {
            EXPECT_FALSE (ExternalText::isWellFormed (data, length));
            EXPECT_FALSE (ExternalText::refuseInvalid (data, length, source).has_value());
            EXPECT_EQ (ExternalText::replaceInvalid (data, length, source), c.replaced);
        }

        EXPECT_TRUE (ExternalText::isWellFormed (c.buffer.data(), c.buffer.size())) << "whole, it is well-formed";
    }
}

TEST (ExternalText, EachSourceIsLoggedOnceUntilItsSummaryIsDue)
{
    shared::ExternalTextLog::forgetSources();
    corvane::test::LogCapture log;

    for (int i = 0; i < 100; ++i)
    {
        ExternalText::refuseInvalid ("\xc0\x80", 2, "renderer A");
        ExternalText::replaceInvalid ("x\x80", 2, "renderer B");
    }

    ASSERT_EQ (log.lines().size(), 2) << log.all();
    EXPECT_EQ (log.lines()[0], "Text from renderer A is not UTF-8 (2 bytes: c0 80), refused");
    EXPECT_EQ (log.lines()[1], "Text from renderer B is not UTF-8 (2 bytes: 78 80), shown with replacement characters");

    // So many sources that the quietest are forgotten: the table stays bounded, lines stay one each.
    for (size_t i = 0; i < 2 * shared::ExternalTextLog::maxSources; ++i)
        ExternalText::refuseInvalid ("\x80", 1, "source " + juce::String ((int) i));

    EXPECT_EQ (log.lines().size(), 2 + 2 * (int) shared::ExternalTextLog::maxSources);
}

TEST (ExternalText, FixedFieldsAndCutsKeepWholeCharacters)
{
    const char field[8]{'a', 'b', 0, 'x', 'y', 'z', 0, 0};
    EXPECT_EQ (ExternalText::terminatedLength (field, sizeof (field)), 2u);
    EXPECT_EQ (ExternalText::terminatedLength ("abcd", 3), 3u) << "no zero byte: the whole capacity";

    const juce::String accent (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const juce::String note (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5"));
    struct Cut
    {
        juce::String text;
        size_t maxBytes;
        juce::String expected;
    };
    const std::vector<Cut> cuts{
        {"short", 31, "short"},
        {juce::String::repeatedString ("A", 40), 31, juce::String::repeatedString ("A", 31)},
        {juce::String::repeatedString (accent, 20), 31, juce::String::repeatedString (accent, 15)},
        {"A" + juce::String::repeatedString (accent, 20), 31, "A" + juce::String::repeatedString (accent, 15)},
        {juce::String::repeatedString (note, 10), 31, juce::String::repeatedString (note, 7)},
        {"ABC", 0, ""},
    };

    for (const auto& c : cuts)
    {
        const auto cut = ExternalText::cutToBytes (c.text, c.maxBytes);
        EXPECT_EQ (cut, c.expected) << c.text;
        EXPECT_LE (cut.getNumBytesAsUTF8(), c.maxBytes);
    }
}

TEST (ExternalText, Utf16KeepsPairsAndReplacesLoneSurrogates)
{
    shared::ExternalTextLog::forgetSources();
    corvane::test::LogCapture log;

    const juce::uint16 good[]{'V', 'E', 'X', 0xd83c, 0xdfb5, 0, 'z'};
    EXPECT_EQ (ExternalText::replaceInvalidUtf16 (good, 7, "a device"),
               juce::String (juce::CharPointer_UTF8 ("VEX\xf0\x9f\x8e\xb5")));
    EXPECT_TRUE (log.lines().isEmpty());

    // A high surrogate last in the descriptor must not reach for a unit beyond it.
    const juce::uint16 bad[]{'a', 0xdc00, 'b', 0xd800};
    EXPECT_EQ (ExternalText::replaceInvalidUtf16 (bad, 4, "a device"), "a" + replacement + "b" + replacement);
    EXPECT_EQ (linesNaming (log, "a device"), 1);

    // Descriptors in blocks of exactly their size, as the device's answer is read into: a unit
    // read beyond the end is caught by the address sanitizer (scripts/sanitize.sh address).
    struct Descriptor
    {
        const char* name;
        std::vector<juce::uint16> units;
        juce::String text;
    };
    const std::vector<Descriptor> descriptors{
        {"a lone high surrogate last", {'V', 'E', 'X', 0xd83c}, "VEX" + replacement},
        {"only a lone high surrogate", {0xdbff}, replacement},
        {"a lone low surrogate last", {'V', 0xdfb5}, "V" + replacement},
        {"a pair last", {'V', 0xd83c, 0xdfb5}, juce::String (juce::CharPointer_UTF8 ("V\xf0\x9f\x8e\xb5"))},
    };

    for (const auto& d : descriptors)
    {
        const std::unique_ptr<juce::uint16[]> exact (new juce::uint16[d.units.size()]);
        std::copy (d.units.begin(), d.units.end(), exact.get());
        EXPECT_EQ (ExternalText::replaceInvalidUtf16 (exact.get(), d.units.size(), "a device"), d.text) << d.name;
    }
}
