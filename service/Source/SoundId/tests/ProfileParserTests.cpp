// The SoundID profile reader: the document's defaults and conversions as one table of small
// documents, the channel-name table, the accessors' "not found" values, and hostile text.

#include "SoundId/SoundIDProfileParser.h"
#include "SoundId/SoundIdLegacy.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Sonarworks;

namespace
{
using Check = std::function<void (const Profile&)>;

/** A document with one 44100 Hz configuration (profile id 1) holding the given channels. */
juce::String withChannels (const juce::String& channels)
{
    // Places the given channel objects inside the channels array of profile id 1, which maps to
    // 44100 Hz, so that the accessors can be asked at 44100.
    return R"({"profile_configs": [{"id": 1, "sample_rate": 44100}],
               "channel_config": [{"profile_id": 1, "channels": [)" +
           channels + "]}]}";
}

// Wraps the filter objects into the peqFilters of a single "L" channel and reads them back for
// type 1, the id that the name table gives to "L".
std::vector<Profile::ParametricParameters> filtersOf (const juce::String& filters)
{
    return SoundIDProfileParser::createProfileFromJson (
               withChannels (R"({"type": "L", "peqFilters": [)" + filters + "]}"))
        ->getParametricParametersForType (1);
}

// Shared by the empty-object case and by every unreadable text, so a valid empty document and
// rejected text must leave the same state, including no configuration even at rate -1.
void expectDefaults (const Profile& p)
{
    EXPECT_EQ (p.getName(), "N/A");
    EXPECT_EQ (p.getSafeHeadroom(), -1.0);
    EXPECT_EQ (p.getTargetMode(), Profile::UNKNOWN_MODE);
    EXPECT_EQ (p.getNumChannels(), 0);
    EXPECT_FALSE (p.hasConfigurationForSampleRate (-1));
    EXPECT_FALSE (p.hasConfigurationForSampleRate (44100));
}
} // namespace

TEST (ProfileParserTests, DocumentEdgeCases)
{
    // One parsed document per case: its name tags failures through SCOPED_TRACE, and its check
    // runs only after the loop has asserted that the profile exists and is valid.
    struct Case
    {
        const char* name;
        juce::String json;
        Check check;
    };

    // Every document here must come out valid, "[]" included, so validity means the text was JSON
    // and not that it held an object.
    const std::vector<Case> cases{
        {"an empty object is valid with every default", "{}",
         [] (const Profile& p)
         {
             EXPECT_TRUE (p.isValid());
             expectDefaults (p);
         }},
        {"an empty array is a valid document too", "[]", [] (const Profile& p) { EXPECT_TRUE (p.isValid()); }},
        {"target mode ignores letter case", R"({"target_mode": "TranslationCHECK"})",
         [] (const Profile& p) { EXPECT_EQ (p.getTargetMode(), Profile::TRANSLATION_CHECK); }},
        {"target mode with a trailing space is unknown", R"({"target_mode": "flat "})",
         [] (const Profile& p) { EXPECT_EQ (p.getTargetMode(), Profile::UNKNOWN_MODE); }},
        {"name, headroom and the other modes", R"({"name": "Room A", "safe_headroom": 6.5, "target_mode": "CustomEQ"})",
         [] (const Profile& p)
         {
             EXPECT_EQ (p.getName(), "Room A");
             EXPECT_EQ (p.getSafeHeadroom(), 6.5);
             EXPECT_EQ (p.getTargetMode(), Profile::CUSTOM_EQ);
         }},
        {"values of another kind convert as JSON values do", R"({"name": 12, "safe_headroom": "2.5"})",
         [] (const Profile& p)
         {
             EXPECT_EQ (p.getName(), "12");
             EXPECT_EQ (p.getSafeHeadroom(), 2.5);
         }},
        {"profile id 0 and sample rate 0 are ignored, a missing id is -1",
         R"({"profile_configs": [{"id": 0, "sample_rate": 44100}, {"id": 2, "sample_rate": 0}, {"sample_rate": 48000}],
             "channel_config": [{"channels": [{"type": "C"}]}]})",
         [] (const Profile& p)
         {
             // Ids 0 and 2 carry a zero id or a zero rate and are not stored; the config without
             // an id is stored as id -1 with 48000, and the channel_config without a profile_id
             // also resolves through id -1, so its "C" channel (type 3) sits at 48000.
             EXPECT_EQ (p.getSampleRateFromId (0), -1);
             EXPECT_EQ (p.getSampleRateFromId (2), -1);
             EXPECT_EQ (p.getSampleRateFromId (-1), 48000);
             EXPECT_EQ (p.getTypeForChannel (0, 48000), 3) << "no profile_id uses the rate of id -1";
         }},
        {"ids and sample rates beyond the int range are clamped to it",
         R"({"profile_configs": [{"id": 1e300, "sample_rate": 1e300}, {"id": -1e300, "sample_rate": -1e300}]})",
         [] (const Profile& p)
         {
             // Both 1e300 values clamp to INT_MAX, so the id INT_MAX maps to the rate INT_MAX;
             // likewise both -1e300 values clamp to INT_MIN.
             EXPECT_EQ (p.getSampleRateFromId (std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
             EXPECT_EQ (p.getSampleRateFromId (std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
         }},
        {"a repeated profile id keeps its first rate",
         R"({"profile_configs": [{"id": 1, "sample_rate": 44100}, {"id": 1, "sample_rate": 48000}]})",
         [] (const Profile& p) { EXPECT_EQ (p.getSampleRateFromId (1), 44100); }},
        {"an unlisted profile id stores its channels under rate -1",
         R"({"profile_configs": [{"id": 1, "sample_rate": 44100}], "channel_config": [{"profile_id": 9, "channels": [{}]}]})",
         [] (const Profile& p)
         {
             // Profile id 9 has no profile_configs entry, so it has no rate, and its single
             // channel lands under rate -1 rather than under 44100.
             EXPECT_TRUE (p.hasConfigurationForSampleRate (-1));
             EXPECT_FALSE (p.hasConfigurationForSampleRate (44100));
         }},
        {"configurations in any order keep their own channels",
         R"({"profile_configs": [{"id": 4, "sample_rate": 96000}, {"id": 1, "sample_rate": 44100}],
             "channel_config": [{"profile_id": 4, "channels": [{"type": "R", "delay": 9.6}]},
                                {"profile_id": 1, "channels": [{"type": "R", "delay": 4.41}]}]})",
         [] (const Profile& p)
         {
             // Distinct delays per rate show that the second config, id 1 at 44100, is not mixed
             // up with the first, id 4 at 96000, when both channels are type R (2).
             EXPECT_EQ (p.getDelayForType (2, 96000), 9.6);
             EXPECT_EQ (p.getDelayForType (2, 44100), 4.41);
         }},
        {"two elements of one rate share its list, in document order",
         R"({"profile_configs": [{"id": 1, "sample_rate": 44100}, {"id": 2, "sample_rate": 44100}],
             "channel_config": [{"profile_id": 1, "channels": [{"type": "L"}]}, {"profile_id": 2, "channels": [{"type": "R"}]}]})",
         [] (const Profile& p)
         {
             // Ids 1 and 2 share 44100, so their channels append to one list: position 0 is the L
             // channel (1), and position 1 is the R channel (2) from the second element.
             EXPECT_EQ (p.getTypeForChannel (0, 44100), 1);
             EXPECT_EQ (p.getTypeForChannel (1, 44100), 2);
         }},
        {"the channel count is that of the last channels array",
         R"({"channel_config": [{"channels": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]}, {"channels": []}]})",
         [] (const Profile& p) { EXPECT_EQ (p.getNumChannels(), 0); }},
        {"sub and LFE are both output 4; by type finds the first",
         withChannels (R"({"type": "sub", "balance_gain": -3.5}, {"type": "LFE", "balance_gain": -1})"),
         [] (const Profile& p)
         {
             // Both names map to 4, so a lookup by type stops at the first channel and returns its
             // -3.5, never the LFE channel's -1.
             EXPECT_EQ (p.getTypeForChannel (0, 44100), 4);
             EXPECT_EQ (p.getTypeForChannel (1, 44100), 4);
             EXPECT_EQ (p.getBalanceGainForType (4, 44100), -3.5);
         }},
        {"channel values and their defaults",
         withChannels (
             R"({"type": "ls", "balance_gain": 1.5, "delay": 2, "post_gain": 0.25, "pre_gain": -6}, {"type": "X"})"),
         [] (const Profile& p)
         {
             // "ls" is upper-cased to LS, which gives type 5; the second channel sets no values,
             // so each accessor gives -1, and its unknown type "X" gives -1 as well.
             EXPECT_EQ (p.getBalanceGainForChannel (0, 44100), 1.5);
             EXPECT_EQ (p.getDelayForChannel (0, 44100), 2.0);
             EXPECT_EQ (p.getPostGainForChannel (0, 44100), 0.25f);
             EXPECT_EQ (p.getPreGainForChannel (0, 44100), -6.0f);
             EXPECT_EQ (p.getTypeForChannel (0, 44100), 5);
             EXPECT_EQ (p.getBalanceGainForChannel (1, 44100), -1.0);
             EXPECT_EQ (p.getDelayForChannel (1, 44100), -1.0);
             EXPECT_EQ (p.getPostGainForChannel (1, 44100), -1.0f);
             EXPECT_EQ (p.getPreGainForChannel (1, 44100), -1.0f);
             EXPECT_EQ (p.getTypeForChannel (1, 44100), -1) << "an unknown name";
         }},
        {"coefficient sections: none, not an array, and a bare number among arrays",
         withChannels (
             R"({"type": "L"}, {"type": "R", "coefs": 5}, {"type": "C", "coefs": [[1, 2, 3, 1, 0.5, 0.25], 7]})"),
         [] (const Profile& p)
         {
             // A missing or non-array "coefs" gives no sections; inside an array, the bare 7 still
             // takes a place as a value-initialised section.
             EXPECT_TRUE (p.getCoefficientsForType (1, 44100).empty());
             EXPECT_TRUE (p.getCoefficientsForType (2, 44100).empty());
             EXPECT_EQ (p.getCoefficientsForType (3, 44100),
                        (std::vector<Profile::Section>{{1, 2, 3, 1, 0.5, 0.25}, {}}));
         }},
        {"without a 48000 Hz configuration: gain by type -128, delay by type 0",
         withChannels (R"({"type": "L", "balance_gain": 2, "delay": 3})"),
         [] (const Profile& p)
         {
             // The by-type accessors have their own not-found values, -128 for gain and 0 for
             // delay, unlike the -1 of the by-channel accessors.
             EXPECT_EQ (p.getBalanceGainForType (1, 48000), -128.0);
             EXPECT_EQ (p.getDelayForType (1, 48000), 0.0);
             EXPECT_EQ (p.getBalanceGainForType (1, 44100), 2.0);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto profile = SoundIDProfileParser::createProfileFromJson (c.json);
        // Stops this test before the null profile would be dereferenced in the checks that follow.
        ASSERT_NE (profile, nullptr);
        EXPECT_TRUE (profile->isValid());
        c.check (*profile);
    }
}

// A missing value reads as 0, and a string such as "1000" converts to its number once the filter
// is kept; a filter whose values are all non-numbers, an empty object and a bare number are all
// dropped.
TEST (ProfileParserTests, AFilterIsKeptWhenAnyValueIsANumber)
{
    struct Case
    {
        const char* filter;
        bool kept;
        Profile::ParametricParameters expected;
    };

    const std::vector<Case> cases{
        // Lost before: a non-integer frequency with integer gain and Q.
        {R"({"frequency": 1000.5, "gain": 3, "qFactor": 1})", true, {1000.5, 3, 1}},
        {R"({"frequency": 1000, "gain": 3, "qFactor": 1})", true, {1000, 3, 1}},
        {R"({"frequency": 1000.5, "gain": 3.5, "qFactor": 0.7})", true, {1000.5, 3.5, 0.7}},
        {R"({"gain": -2.5})", true, {0, -2.5, 0}},
        {R"({"qFactor": 2})", true, {0, 0, 2}},
        {R"({"frequency": "1000", "gain": 1})", true, {1000, 1, 0}},
        {R"({"frequency": "1000", "gain": "3", "qFactor": true})", false, {}},
        {R"({})", false, {}},
        {R"(5)", false, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.filter);
        const auto filters = filtersOf (c.filter);
        // A wrong count ends the test here, before filters[0] could be read from an empty vector.
        ASSERT_EQ (filters.size(), c.kept ? 1u : 0u);

        if (c.kept)
        {
            EXPECT_EQ (filters[0].frequency, c.expected.frequency);
            EXPECT_EQ (filters[0].gain, c.expected.gain);
            EXPECT_EQ (filters[0].qFactor, c.expected.qFactor);
        }
    }
}

// Twenty names map to the seventeen ids 0 to 16, because LEFT, RIGHT and SUB are aliases of L, R
// and LFE.
TEST (ProfileParserTests, ChannelNamesAreTwentyNamesForSeventeenOutputs)
{
    const std::map<juce::String, int> expected{
        {"MASTER", 0}, {"L", 1},    {"LEFT", 1}, {"R", 2},    {"RIGHT", 2}, {"C", 3},    {"LFE", 4},
        {"SUB", 4},    {"LS", 5},   {"RS", 6},   {"LRS", 7},  {"RRS", 8},   {"LW", 9},   {"RW", 10},
        {"LTF", 11},   {"RTF", 12}, {"LTM", 13}, {"RTM", 14}, {"LTR", 15},  {"RTR", 16},
    };

    std::map<juce::String, int> actual;

    // Each id is cast to int so the map compares with plain numbers; emplace keeps the first entry
    // if a name were listed twice.
    for (const auto& [name, id] : SoundIdLegacy::nameToId)
        actual.emplace (name, (int) id);

    EXPECT_EQ (actual, expected);

    // Names are trimmed and upper-cased before the lookup; nothing else is tolerated.
    const auto profile = SoundIDProfileParser::createProfileFromJson (
        withChannels (R"({"type": " sub "}, {"type": "Left"}, {"type": "L-"})"));
    // " sub " trims to SUB (4) and "Left" upper-cases to LEFT (1), while "L-" stays unknown and
    // gives -1.
    EXPECT_EQ (profile->getTypeForChannel (0, 44100), 4);
    EXPECT_EQ (profile->getTypeForChannel (1, 44100), 1);
    EXPECT_EQ (profile->getTypeForChannel (2, 44100), -1);
}

// The document has one L channel at position 0 at 44100, with values set for each accessor asked
// below.
TEST (ProfileParserTests, AccessorsGiveTheirNotFoundValues)
{
    const auto profile = SoundIDProfileParser::createProfileFromJson (
        withChannels (R"({"type": "L", "balance_gain": 1, "delay": 2, "coefs": [[1]], "peqFilters": [{"gain": 1}]})"));

    // Three misses: position 1 is past the end, position -1 is before the start, and position 0 is
    // asked at a rate with no configuration; each gives -1 or an empty section list.
    for (const auto& [position, rate] : {std::pair{1, 44100}, {-1, 44100}, {0, 48000}})
    {
        SCOPED_TRACE (juce::String (position) + " at " + juce::String (rate));
        EXPECT_EQ (profile->getBalanceGainForChannel (position, rate), -1.0);
        EXPECT_EQ (profile->getDelayForChannel (position, rate), -1.0);
        EXPECT_EQ (profile->getPostGainForChannel (position, rate), -1.0f);
        EXPECT_EQ (profile->getPreGainForChannel (position, rate), -1.0f);
        EXPECT_EQ (profile->getTypeForChannel (position, rate), -1);
        EXPECT_TRUE (profile->getCoefficientsForChannel (position, rate).empty());
    }

    // These parametric accessors take no rate; channel 0 holds the one filter and channel 1 does
    // not exist.
    EXPECT_TRUE (profile->getParametricParametersForChannel (1).empty());
    EXPECT_EQ (profile->getParametricParametersForChannel (0).size(), 1u);

    // Type 2 is absent at 44100, and 48000 has no configuration at all, so both give the by-type
    // not-found values.
    for (const auto& [type, rate] : {std::pair{2, 44100}, {1, 48000}})
    {
        EXPECT_EQ (profile->getBalanceGainForType (type, rate), -128.0);
        EXPECT_EQ (profile->getDelayForType (type, rate), 0.0);
        EXPECT_TRUE (profile->getCoefficientsForType (type, rate).empty());
    }

    EXPECT_TRUE (profile->getParametricParametersForType (2).empty());
    EXPECT_EQ (profile->getSampleRateFromId (7), -1);
    // Only the 44100 Hz rate has a configuration, the one from withChannels, so it lists one entry
    // and 48000 lists none.
    EXPECT_TRUE (profile->getConfigsForSamplerate (48000).empty());
    EXPECT_EQ (profile->getConfigsForSamplerate (44100).size(), 1u);
}

TEST (ProfileParserTests, TextThatIsNoDocumentGivesAnInvalidProfile)
{
    // Builds the given number of opening brackets followed by as many closing ones, so deep (2) is
    // "[[]]".
    const auto deep = [] (int levels)
    { return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels); };

    // Every text here must yield a profile that is non-null and invalid, and that holds exactly
    // the defaults of an empty document.
    const std::vector<std::pair<const char*, juce::String>> cases{
        {"not JSON", "room profile"},
        {"empty text", ""},
        {"a bare number", "42"},
        {"a bare string", "\"flat\""},
        {"an unterminated object", R"({"name": "x")"},
        {"nested 257 levels", deep (257)},
        {"nested 100000 levels", deep (100000)},
        {"deep nesting inside a value", "{\"name\": " + deep (5000) + "}"},
        {"a number of 41 characters", "[" + juce::String::repeatedString ("9", 41) + "]"},
        {"a minus sign before a letter", "[-x]"},
        {"an integer beyond 64 bits", "[12345678901234567890]"},
        // Each of these once made the JSON reader read past the end of the text.
        {"a minus sign at the end", "[-"},
        {"a minus sign and white space at the end", "{\"safe_headroom\": - \n"},
        {"a cut-off UTF-8 sequence that reads as a space", juce::String::fromUTF8 ("[\xe0\xa0", 3)},
    };

    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        const auto profile = SoundIDProfileParser::createProfileFromJson (text);
        ASSERT_NE (profile, nullptr);
        EXPECT_FALSE (profile->isValid());
        expectDefaults (*profile);
    }

    // Together with the 257-level case, this fixes the nesting limit at 256.
    EXPECT_TRUE (SoundIDProfileParser::createProfileFromJson (deep (256))->isValid()) << "256 levels are read";
    // Shows that the number cases above fail only on their own forms, since large integers, long
    // fractions and tiny exponents still read.
    EXPECT_TRUE (
        SoundIDProfileParser::createProfileFromJson ("[-123456789012345678, 0.1234567890123456789, 1e-300]")->isValid())
        << "64-bit integers, long fractions and exponents are read";
}
