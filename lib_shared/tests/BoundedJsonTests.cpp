#include "profiles/BoundedJson.h"

#include <gtest/gtest.h>

using namespace shared;

namespace
{
juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

/** Nesting depth of a parsed value: 0 for a scalar, 1 for an object or array of scalars. */
int depthOf (const juce::var& value)
{
    int deepest = 0;

    if (auto* array = value.getArray())
        for (const auto& element : *array)
            deepest = juce::jmax (deepest, depthOf (element));
    else if (auto* object = value.getDynamicObject())
        for (const auto& member : object->getProperties())
            deepest = juce::jmax (deepest, depthOf (member.value));
    else
        return 0;

    return deepest + 1;
}

bool hasDigitRunLongerThan (const juce::String& text, int limit)
{
    int run = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if ((run = (*p >= '0' && *p <= '9') ? run + 1 : 0) > limit)
            return true;

    return false;
}

/** Random JSON as JUCE's parser reads it, nested close to the limit along one spine: strings in
    both quote kinds that hold brackets, the other quote and escapes, numbers with signs, fractions
    and exponents, random whitespace. */
class JsonTextGenerator
{
public:
    explicit JsonTextGenerator (juce::int64 seed)
        : random (seed)
    {
    }

    juce::String document()
    {
        juce::MemoryOutputStream out;
        space (out);
        container (out, 240 + random.nextInt (40));
        space (out);
        return out.toUTF8();
    }

    /** Deletes, inserts or replaces a few characters. */
    juce::String mutate (juce::String text)
    {
        static const juce::String inserts ("[]{}\"'\\-,:0 e.");

        for (int n = 1 + random.nextInt (3); --n >= 0 && text.isNotEmpty();)
        {
            const int at = random.nextInt (text.length());
            const auto insert = juce::String::charToString (inserts[random.nextInt (inserts.length())]);

            switch (random.nextInt (3))
            {
                case 0:
                    text = text.substring (0, at) + text.substring (at + 1);
                    break;
                case 1:
                    text = text.substring (0, at) + insert + text.substring (at);
                    break;
                default:
                    text = text.substring (0, at) + insert + text.substring (at + 1);
            }
        }

        return text;
    }

private:
    void space (juce::MemoryOutputStream& out)
    {
        static const char* const spaces[] = {"", "", " ", "\n", "\t ", "\r\n  "};
        out << spaces[random.nextInt (6)];
    }

    void container (juce::MemoryOutputStream& out, int levels)
    {
        const bool isObject = random.nextBool();
        const int count = 1 + random.nextInt (3);
        const int spineAt = random.nextInt (count);
        out << (isObject ? "{" : "[");

        for (int i = 0; i < count; ++i)
        {
            space (out);

            if (i > 0)
            {
                out << ",";
                space (out);
            }

            if (isObject)
            {
                // Names become identifiers, which JUCE keeps for ever: a small set of them.
                static const char* const decoys[] = {"", "'[[", "\\\"]", "{\\\\"};
                ++keys;
                out << "\"k" << keys << decoys[keys % 4] << "\"";
                space (out);
                out << ":";
                space (out);
            }

            if (i == spineAt && levels > 1)
                container (out, levels - 1);
            else if (random.nextInt (8) == 0 && levels > 2)
                container (out, 1 + random.nextInt (2));
            else
                scalar (out);
        }

        space (out);
        out << (isObject ? "}" : "]");
    }

    void scalar (juce::MemoryOutputStream& out)
    {
        static const char* const numbers[] = {"0",    "7",   "-12",   "3.25",   "-4.5e-3",
                                              "1E+2", "- 7", "65536", "-0.125", "2147483648"};

        switch (random.nextInt (5))
        {
            case 0:
                out << numbers[random.nextInt (10)];
                break;
            case 1:
                out << (random.nextBool() ? "true" : (random.nextBool() ? "false" : "null"));
                break;
            default:
                quoted (out, random.nextBool() ? '"' : '\'');
        }
    }

    void quoted (juce::MemoryOutputStream& out, char quote)
    {
        const char other = quote == '"' ? '\'' : '"';
        static const char* const pieces[] = {"ab",  "[",    "]",   "{",       "}",   "]]]",
                                             "[[[", "\\\\", "\\n", "\\u005b", "\\/", ","};
        out << quote;

        for (int n = random.nextInt (5); --n >= 0;)
        {
            switch (random.nextInt (4))
            {
                case 0:
                    out << other;
                    break;
                case 1:
                    out << '\\' << quote;
                    break;
                default:
                    out << pieces[random.nextInt (12)];
            }
        }

        out << quote;
    }

    juce::Random random;
    int keys = 0; // object keys are unique, so no member replaces the spine
};
} // namespace

TEST (BoundedJson, CraftedTextsAreRefusedBeforeJucesParserSeesThem)
{
    constexpr int deep = 100000;
    const auto openers = repeated ("[", deep), closers = repeated ("]", deep);

    const struct
    {
        juce::String text;
        const char* refusal; // empty: not refused, the outcome is JUCE's
    } rows[] = {
        // A quote of the other kind hides nothing: the brackets after it are counted.
        {"{\"a\": ['\"', " + openers + closers + "]}", "nested more than 256 levels deep"},
        // Closers inside a single-quoted string do not cancel the openers that follow.
        {"{\"s\": '" + closers + "', \"a\": " + openers + closers + "}", "nested more than 256 levels deep"},
        {"{\"s\": \"" + closers + "\", \"a\": " + openers + closers + "}", "nested more than 256 levels deep"},
        {"{\"s\": '\\'" + closers + "', \"a\": " + openers + closers + "}", "nested more than 256 levels deep"},
        // JUCE takes the character after '-' as a digit: a quote there starts no string.
        {"[-\"," + openers + closers + "]", "number without digits"},
        {"[- '" + openers + closers + "]", "number without digits"},
        {"[-", "number without digits"},
        {"[1, -]", "number without digits"},
        {"[" + repeated ("1", 41) + "]", "longer than 40 characters"},
        {"[0." + repeated ("1", 39) + "]", "longer than 40 characters"},
        {"[12345678901234567890]", "out of range"},
        {"[9223372036854775808.5]", "out of range"},
        {"[-9223372036854775808]", "out of range"},
        {"[1e2147483648]", "out of range"},
        {"[1E-1234567890]", "out of range"},
        {repeated ("[", 257) + repeated ("]", 257), "nested more than 256 levels deep"},
        // A cut-off sequence that reads as a space: JUCE would step three bytes from its first.
        {juce::String::fromUTF8 ("[\xe0\xa0", 3), "not valid UTF-8"},
        {juce::String::fromUTF8 ("[\"\xff\"]", 4), "not valid UTF-8"},

        {repeated ("[", 256) + repeated ("]", 256), ""},
        {"{\"a\": " + repeated ("{\"b\": ", 255) + "1" + repeated ("}", 256), ""},
        {"[0." + repeated ("1", 38) + "]", ""},
        {"[9223372036854775807, -9223372036854775807]", ""},
        {"[1e000000000123, 2.5E-308, - 7, -0]", ""},
        {"['it\\'s [', \"\\\"]\", '\\\\', \"\\u005b\"]", ""},
        // JUCE reads one value; what follows it is never parsed.
        {"{} ]]]" + openers, ""},
        {"", ""},
        {"  12", ""},
    };

    for (const auto& row : rows)
    {
        // Cut byte-wise: some rows are not valid UTF-8, which JUCE's substring would read past.
        const auto label =
            juce::String::fromUTF8 (row.text.toRawUTF8(), (int) juce::jmin ((size_t) 60, row.text.getNumBytesAsUTF8()));
        juce::var result ("left over");
        const auto outcome = parseBoundedJson (row.text, result);
        juce::var expected;
        const bool refused = juce::String (row.refusal).isNotEmpty();

        if (refused)
        {
            EXPECT_TRUE (outcome.failed()) << label;
            EXPECT_TRUE (outcome.getErrorMessage().contains (row.refusal))
                << label << ": " << outcome.getErrorMessage();
            EXPECT_TRUE (result.isVoid()) << label;
        }
        else
        {
            // Accepted text gives exactly what JUCE's parser gives.
            const auto juce = juce::JSON::parse (row.text, expected);
            EXPECT_EQ (outcome.wasOk(), juce.wasOk()) << label << ": " << outcome.getErrorMessage();
            EXPECT_EQ (juce::JSON::toString (result, true), juce::JSON::toString (expected, true)) << label;
        }
    }

    // The message callers log.
    juce::var unused;
    EXPECT_EQ (parseBoundedJson ("[" + repeated ("[", 256) + "]", unused).getErrorMessage(),
               "JSON text nested more than 256 levels deep refused");
}

TEST (BoundedJson, TextThatDoesNotParseFailsAndLeavesTheResultVoid)
{
    for (auto text : {"{ broken", "[1, 2", "{'single': 1}", "[\"\\u12\"]", "x"})
    {
        juce::var result (42);
        const auto outcome = parseBoundedJson (text, result);
        EXPECT_TRUE (outcome.failed()) << text;
        EXPECT_TRUE (outcome.getErrorMessage().isNotEmpty()) << text;
        EXPECT_TRUE (result.isVoid()) << text;
    }
}

TEST (BoundedJson, AgreesWithJucesParserOnGeneratedTexts)
{
    constexpr int rounds = 400;
    juce::Random seeds (20261213);

    for (int round = 0; round < rounds; ++round)
    {
        JsonTextGenerator generator (seeds.nextInt64());
        const auto text = generator.document();
        juce::var expected, result;

        const auto generated = juce::JSON::parse (text, expected);
        ASSERT_TRUE (generated.wasOk()) << "generator fault, round " << round << ": " << generated.getErrorMessage()
                                        << "\n"
                                        << text.substring (0, 400);
        const int depth = depthOf (expected);

        const auto outcome = parseBoundedJson (text, result);

        EXPECT_EQ (outcome.wasOk(), depth <= 256)
            << "round " << round << ", depth " << depth << ": " << outcome.getErrorMessage();

        if (outcome.wasOk())
        {
            EXPECT_EQ (juce::JSON::toString (result, true), juce::JSON::toString (expected, true)) << "round " << round;
        }

        // Damaged text: whatever is accepted parses as JUCE parses it and within the limit; what
        // JUCE parses within the limit is accepted unless a '-' lost its digit. Text with long
        // digit runs is left to the crafted rows: JUCE's own parser overflows on it.
        const auto damaged = generator.mutate (text);

        if (hasDigitRunLongerThan (damaged, 9))
            continue;

        juce::var damagedExpected, damagedResult;
        const bool juceParses = juce::JSON::parse (damaged, damagedExpected).wasOk();
        const auto damagedOutcome = parseBoundedJson (damaged, damagedResult);

        if (damagedOutcome.wasOk())
        {
            EXPECT_TRUE (juceParses) << "round " << round;
            EXPECT_LE (depthOf (damagedExpected), 256) << "round " << round;
            EXPECT_EQ (juce::JSON::toString (damagedResult, true), juce::JSON::toString (damagedExpected, true))
                << "round " << round;
        }
        else if (juceParses && depthOf (damagedExpected) <= 256)
        {
            EXPECT_TRUE (damagedOutcome.getErrorMessage().contains ("number without digits"))
                << "round " << round << ": " << damagedOutcome.getErrorMessage();
        }
    }
}
