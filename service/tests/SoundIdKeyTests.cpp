// The SoundID key setting: environment, key file, the user's key file, and no default.

#include "SoundId/SoundIdLegacy.h"
#include "SoundIdManager/SoundIdKey.h"
#include "SoundIdManager/SoundIdSections.h"
#include "profiles/ProfileKey.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryHome.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using corvane::test::LogCapture;

namespace
{
// Tests the order in which the SoundID key is looked up: CORVANE_SOUNDID_KEY first, then
// CORVANE_SOUNDID_KEY_FILE, then the user's Corvane/soundid.key, with no default. Key files are
// read only when small and regular, and the same holds for the profile key's file variable.
// Further tests cover the SoundIdSections tables, the section checks and gain sorts, and the
// legacy output names. hex is a 64-digit key used as valid input.
const char* const hex = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";

// Turns hex digits into the byte vector readSoundIdKey is expected to return.
std::vector<unsigned char> keyOf (const char* digits)
{
    juce::MemoryBlock block;
    block.loadFromHexString (digits);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    return {bytes, bytes + block.getSize()};
}

class SoundIdKeySetting : public corvane::test::TemporaryHomeTest
{
protected:
    // Clears all three variables so that a setting never leaks into the next test.
    void TearDown() override
    {
        ::unsetenv ("CORVANE_SOUNDID_KEY");
        ::unsetenv ("CORVANE_SOUNDID_KEY_FILE");
        ::unsetenv ("CORVANE_PROFILE_KEY_FILE");
    }
};

TEST_F (SoundIdKeySetting, EnvironmentThenKeyFileThenUserFileAndNoDefault)
{
    LogCapture log;
    // With nothing set and no user file there is no key.
    EXPECT_FALSE (Corvane::Secrets::readSoundIdKey().has_value());

    auto userFile =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Corvane/soundid.key");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    userFile.replaceWithText (hex);
    EXPECT_EQ (Corvane::Secrets::readSoundIdKey(), keyOf (hex));

    const auto other = "ffeeddccbbaa99887766554433221100fedcba98765432100123456789abcdef";
    auto named = home().getChildFile ("named.key");
    named.replaceWithText (other);
    ::setenv ("CORVANE_SOUNDID_KEY_FILE", named.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (Corvane::Secrets::readSoundIdKey(), keyOf (other));

    ::setenv ("CORVANE_SOUNDID_KEY", hex, 1);
    // The variable itself takes precedence over both files.
    EXPECT_EQ (Corvane::Secrets::readSoundIdKey(), keyOf (hex));

    // A bad setting gives no key (never the profile key's default) and is logged without its value.
    ::setenv ("CORVANE_SOUNDID_KEY", "0011223344", 1);
    EXPECT_FALSE (Corvane::Secrets::readSoundIdKey().has_value());
    EXPECT_TRUE (log.contains (
        "CORVANE_SOUNDID_KEY does not hold 64 hexadecimal digits; encrypted SoundID profiles are refused"));
    EXPECT_FALSE (log.all().contains ("0011223344"));
    EXPECT_FALSE (log.all().contains (other));
}

// Key files are opened once and read only when they are small regular files: a FIFO in their place
// must not block the service's start, and an oversized file is not read.
TEST_F (SoundIdKeySetting, OnlySmallRegularKeyFilesAreRead)
{
    struct Setting
    {
        const char* fileVariable;
        std::function<bool()> givesNoKeyOfTheFile;
    };
    // Each file variable goes with a check that its file gave nothing: no SoundID key, or the
    // profile key falling back to its default.
    const std::vector<Setting> settings{
        {"CORVANE_SOUNDID_KEY_FILE", [] { return !Corvane::Secrets::readSoundIdKey().has_value(); }},
        {"CORVANE_PROFILE_KEY_FILE",
         [] { return shared::ProfileKey::loadFromSettings() == shared::ProfileKey::getDefault(); }},
    };
    const auto fifo = home().getChildFile ("fifo.key");
    // Opening a FIFO for reading blocks until a writer appears.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto oversized = home().getChildFile ("oversized.key");
    // A valid key, but padded past what a key file may hold.
    oversized.replaceWithText (juce::String (hex) + juce::String::repeatedString (" ", 5000));
    struct Case
    {
        juce::File file;
        const char* logLine;
    };
    const std::vector<Case> cases{
        {fifo, "Not a regular file, not read as a key file: "},
        {oversized, "Key file too large: 5064"},
    };

    for (const auto& setting : settings)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (setting.fileVariable) + " " + c.file.getFileName().toStdString());
            LogCapture log;
            ::setenv (setting.fileVariable, c.file.getFullPathName().toRawUTF8(), 1);
            // Reads on another thread, so a blocking open shows up as a timeout instead of hanging
            // the test.
            auto reading = std::async (std::launch::async, setting.givesNoKeyOfTheFile);
            if (reading.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
            {
                // A reader blocked in the FIFO's open: a writer that comes and goes sets it free.
                const auto writer = ::open (c.file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close (writer);
                ADD_FAILURE() << "the key file was read although it blocks";
            }
            EXPECT_TRUE (reading.get());
            EXPECT_TRUE (log.contains (c.logLine)) << log.all();
            ::unsetenv (setting.fileVariable);
        }
}

TEST (SoundIdSections, TablesAndTheUsableForms)
{
    juce::StringArray params;

    for (const auto& [param, rate] : SoundIdSections::sampleRates())
        params.add (param.toString() + "=" + juce::String (rate));

    EXPECT_EQ (params.joinIntoString (" "), "coef44_1=44100 coef48=48000 coef88_2=88200 coef96=96000");
    // 36 check frequencies, with 8000 and 10000 Hz at indices 24 and 25.
    ASSERT_EQ (SoundIdSections::freqsToCheck().size(), 36u);
    EXPECT_EQ (SoundIdSections::freqsToCheck()[24], 8000.0f);
    EXPECT_EQ (SoundIdSections::freqsToCheck()[25], 10000.0f);

    struct Case
    {
        Sonarworks::Profile::Section section;
        bool usable;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Six numbers drop the one at position 3, and five are taken as they are. The cases require
    // finite numbers, |a2| < 1 and |a1| < 1 + a2. For example, a1 -1.4 with a2 0.5 passes because
    // 1.4 < 1.5, while a1 1.6 fails.
    const std::vector<Case> cases{
        {{1, 0.5, 0.2, 1, -0.5, 0.25}, true}, // six numbers: a0 dropped
        {{1, 0.5, 0.2, -0.5, 0.25}, true},    // five: as they are
        {{1, 0, 0, 0, 0}, true},
        {{1, 0, 0, 1, 0}, false}, // five numbers: this a1 of 1 is unstable
        {{1, 0, 0, 1}, false},
        {{1, 0, 0, 1, 0, 0, 0}, false},
        {{}, false},
        {{1, nan, 0, 1, 0, 0}, false},
        {{1, 0, 0, 1, 0, 1.0}, false},   // |a2| >= 1
        {{1, 0, 0, 1, 1.6, 0.5}, false}, // |a1| >= 1 + a2
        {{1, 0, 0, 1, -1.4, 0.5}, true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (SoundIdSections::usableSection (c.section).has_value(), c.usable) << juce::String (c.section.size());

    // The dropped number here is 7, so any value at that position is discarded.
    const auto six = *SoundIdSections::usableSection ({1, 0.5, 0.2, 7, -0.5, 0.25});
    EXPECT_EQ (six, (shared::Filter::BiquadCoefficients{1, 0.5, 0.2, -0.5, 0.25}));

    // The sort puts the quietest first; an unusable section counts as the identity (0 dB).
    const auto sorted = SoundIdSections::sortCoefsByAverageGain ({{2, 0, 0, 1, 0, 0}, {1, 0, 0}, {0.5, 0, 0, 1, 0, 0}});
    ASSERT_EQ (sorted.size(), 3u);
    EXPECT_EQ ((*sorted[0])[0], 0.5);
    EXPECT_FALSE (sorted[1].has_value());
    EXPECT_EQ ((*sorted[2])[0], 2.0);

    // Sorting ascending by the second numbers 6, -6 and 0 gives the original indices 1, 2 and 0 in
    // .second.
    const auto order = SoundIdSections::sortFiltersByAverageGain ({{1000, 6, 1}, {100, -6, 1}, {5000, 0, 1}});
    ASSERT_EQ (order.size(), 3u);
    EXPECT_EQ (order[0].second, 1);
    EXPECT_EQ (order[1].second, 2);
    EXPECT_EQ (order[2].second, 0);
}

TEST (SoundIdLegacyNames, OutputIdsGiveTheirFirstName)
{
    const juce::StringArray expected{"L",  "R",  "C",   "LFE", "LS",  "RS",  "LRS", "RRS",
                                     "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};

    for (int id = 1; id <= 16; ++id)
        EXPECT_EQ (SoundIdLegacy::getLegacyNameFromOutputId (id), expected[id - 1]);

    LogCapture log;
    // Id 17 lies past the table, so it gives UNKNOWN and a logged failure.
    EXPECT_EQ (SoundIdLegacy::getLegacyNameFromOutputId (17), "UNKNOWN");
    EXPECT_TRUE (log.contains ("FAILED - SoundIdLegacy::getLegacyNameFromOutputId: Unknown output ID: 17"));
}
} // namespace
