/*
 * Tests reading whole numbers out of vars in every stored form, and keeping them within a given
 * range. Each case is read twice: once refusing fractions and once cutting them toward zero.
 * toWholeNumber adds an inclusive range check on the number as read.
 */
#include "model/WholeNumber.h"

#include <gtest/gtest.h>

#include <limits>

using shared::Fractions;

namespace
{
using WholeNumberRead = std::optional<juce::int64>;
// 2^53, the largest magnitude up to which a double holds every integer; reads beyond it are held
// there.
constexpr juce::int64 largestWholeNumber = juce::int64 (1) << 53;

// One stored value with the expected result for each fractions mode; an empty optional means no
// number.
struct WholeNumberCase
{
    const char* what;
    juce::var value;
    WholeNumberRead refused;   // with Fractions::refused
    WholeNumberRead truncated; // with Fractions::truncated
};

// A var holding an object, which has no number to read.
juce::var anObject()
{
    return juce::var (new juce::DynamicObject());
}
} // namespace

// Every form a hand-edited state file or a peer's tree may hold, read both ways.
TEST (WholeNumber, ReadsEveryStoredForm)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    // With Fractions::refused, text with a point or an exponent is refused even when whole, as
    // "1e3" shows. With truncated it is parsed as a double, and "1e400", beyond a double, gives
    // nothing. Twenty digits, by contrast, are held at 2^53.
    const WholeNumberCase cases[] = {
        {"int", 42, 42, 42},
        {"negative int", -7, -7, -7},
        {"int64", juce::int64 (5000000000), 5000000000, 5000000000},
        {"int64 beyond 2^53 is held at it", std::numeric_limits<juce::int64>::max(), largestWholeNumber,
         largestWholeNumber},
        {"bool", true, 1, 1},
        {"whole double", 12.0, 12, 12},
        {"double with a fraction", 2.5, {}, 2},
        {"negative fraction cuts toward zero", -2.5, {}, -2},
        {"huge double is held", 1.0e300, largestWholeNumber, largestWholeNumber},
        {"NaN", nan, {}, {}},
        {"infinity", -infinity, {}, {}},
        {"digits", "123", 123, 123},
        {"spaces around", "  17 \t", 17, 17},
        {"minus sign", "-17", -17, -17},
        {"plus sign", "+17", 17, 17},
        {"leading zeros", "0000000000009", 9, 9},
        {"twenty digits overflow to the held size", "99999999999999999999", largestWholeNumber, largestWholeNumber},
        {"negative overflow", "-99999999999999999999", -largestWholeNumber, -largestWholeNumber},
        {"decimal text", "2.75", {}, 2},
        {"exponent text", "1e3", {}, 1000},
        {"fraction only", ".5", {}, 0},
        {"empty", "", {}, {}},
        {"only spaces", "   ", {}, {}},
        {"only a sign", "-", {}, {}},
        {"two signs", "--5", {}, {}},
        {"space inside", "1 2", {}, {}},
        {"sign then space", "- 5", {}, {}},
        {"trailing junk", "12px", {}, {}},
        {"number then sign", "1-2", {}, {}},
        {"exponent without digits", "1e", {}, {}},
        {"lone exponent", "e5", {}, {}},
        {"lone point", ".", {}, {}},
        {"hexadecimal", "0x10", {}, {}},
        {"text beyond a double", "1e400", {}, {}},
        {"void", juce::var(), {}, {}},
        {"object", anObject(), {}, {}},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (shared::parseWholeNumber (c.value, Fractions::refused), c.refused) << c.what;
        EXPECT_EQ (shared::parseWholeNumber (c.value, Fractions::truncated), c.truncated) << c.what;
    }
}

// The range is checked on the number as read, so a fraction cut toward zero may land inside it.
TEST (WholeNumber, KeepsWithinTheRangeGiven)
{
    const auto top = std::numeric_limits<int>::max();
    const auto bottom = std::numeric_limits<int>::min();

    EXPECT_EQ (shared::toWholeNumber (5, 0, 10), 5);
    EXPECT_EQ (shared::toWholeNumber (0, 0, 10), 0);
    EXPECT_EQ (shared::toWholeNumber (10, 0, 10), 10);
    // Bounds are inclusive, and 11 is one past the top.
    EXPECT_EQ (shared::toWholeNumber (11, 0, 10), std::nullopt);
    EXPECT_EQ (shared::toWholeNumber ("-1", 0, 10), std::nullopt);
    EXPECT_EQ (shared::toWholeNumber (10.9, 0, 10, Fractions::truncated), 10);
    // top + 1 can only be passed as an int64, and it falls outside the range.
    EXPECT_EQ (shared::toWholeNumber (juce::int64 (top) + 1, bottom, top), std::nullopt);
    EXPECT_EQ (shared::toWholeNumber (juce::int64 (bottom), bottom, top), bottom);
    // The twenty digits are held at 2^53, which is still above top, so the range check refuses it.
    EXPECT_EQ (shared::toWholeNumber ("99999999999999999999", bottom, top, Fractions::truncated), std::nullopt);
}
