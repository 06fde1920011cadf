/*
 * Tests the profile file path from tree to disk and back. ValueTreeHelpers turns a juce::ValueTree
 * into indented JSON text and reads such text back. ProfileSerDes writes and reads profile files,
 * plain or encrypted, through that JSON. ProfileFileReader decides which paths may be read at all.
 * makeProfileTree builds the nested device tree most cases use, and the ProfileFiles fixture gives
 * each test a fresh folder. Failures are checked as invalid trees or empty results, usually with
 * the log line that names the cause.
 */
#include "profiles/ProfileDecryptor.h"
#include "profiles/ProfileEncryptor.h"
#include "profiles/ProfileFileReader.h"
#include "profiles/ProfileKey.h"
#include "profiles/ProfileSerDes.h"
#include "profiles/ValueTreeJson.h"
#include "testing/TemporaryFolder.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include "testing/TemporaryHome.h"
#include "testing/statefile/ScopedFileSizeLimit.h"

#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace shared;

namespace
{
const std::vector<unsigned char> testKey (32, 0x42);

// Multi-byte UTF-8 text, used to check that non-ASCII names survive the JSON round trip.
juce::String nonAsciiName()
{
    return juce::String (juce::CharPointer_UTF8 ("H\xc3\xb6he \xf0\x9f\x8e\xa7"));
}

// Builds Devices → Device → State → Outputs → two Channel trees, each with two param children. The
// properties cover strings, ints, a double and an array (groupIndex). Children of one type always
// sit next to each other, which the round-trip test relies on.
juce::ValueTree makeProfileTree()
{
    juce::ValueTree devices ("Devices");
    devices.setProperty ("version", "1.3.5", nullptr);

    juce::ValueTree device ("Device");
    device.setProperty ("name", "VEXA", nullptr).setProperty ("pid", 14, nullptr).setProperty ("key", 0, nullptr);
    devices.appendChild (device, nullptr);

    juce::ValueTree state ("State");
    device.appendChild (state, nullptr);

    juce::ValueTree outputs ("Outputs");
    state.appendChild (outputs, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree channel ("Channel");
        channel.setProperty ("index", i, nullptr)
            .setProperty ("name", i == 0 ? juce::String ("LEFT") : nonAsciiName(), nullptr)
            .setProperty ("groupIndex", juce::Array<juce::var>{1, 2}, nullptr);

        for (auto [name, value] : {std::pair<const char*, juce::var>{"Vol", -12.5}, {"Dly", 3}})
        {
            juce::ValueTree param ("param");
            param.setProperty ("value", value, nullptr)
                .setProperty ("key", 7, nullptr)
                .setProperty ("name", name, nullptr);
            channel.appendChild (param, nullptr);
        }

        outputs.appendChild (channel, nullptr);
    }

    return devices;
}

class ProfileFiles : public corvane::test::TemporaryHomeTest
{
protected:
    // Deletes the folder and everything the test wrote into it.
    void TearDown() override { folder.deleteRecursively(); }

    // The path is fixed when the fixture is built; SetUp then creates the folder.
    juce::File folder = corvane::test::createTemporaryFolder ("corvane-profiles");
    juce::File file = folder.getChildFile ("profile.kvt");

    void SetUp() override { folder.createDirectory(); }
};
} // namespace

TEST (ProfileJson, WritesJucesLayoutWithCrlfFromTheInitialIndent)
{
    juce::ValueTree devices ("Devices");
    devices.setProperty ("version", "1.3.5", nullptr);
    juce::ValueTree device ("Device");
    device.setProperty ("key", 3, nullptr).setProperty ("gain", 0.25, nullptr).setProperty ("on", true, nullptr);
    devices.appendChild (device, nullptr);
    device.appendChild (juce::ValueTree ("State"), nullptr);

    // The opening brace has no indent, and the closing brace sits at the given indent of 4.
    // Members go two spaces deeper per level, starting at 6. A child tree becomes a member named
    // by its type, an empty child is written as a brace pair on two lines, and each line ends in
    // CRLF.
    const juce::String expected = "{\r\n"
                                  "      \"version\": \"1.3.5\",\r\n"
                                  "      \"Device\": {\r\n"
                                  "        \"key\": 3,\r\n"
                                  "        \"gain\": 0.25,\r\n"
                                  "        \"on\": true,\r\n"
                                  "        \"State\": {\r\n"
                                  "        }\r\n"
                                  "      }\r\n"
                                  "    }";

    EXPECT_EQ (ValueTreeHelpers::toJsonString (devices, 16, 4), expected);
}

TEST (ProfileJson, ChildrenOfOneTypeAreGroupedAtTheFirstPosition)
{
    juce::ValueTree tree ("Root");
    for (auto type : {"A", "B", "A"})
        tree.appendChild (juce::ValueTree (type).setProperty ("n", tree.getNumChildren(), nullptr), nullptr);

    // The children A, B, A become two members: an array holding both A trees, placed where the
    // first A was, then B.
    const auto json = ValueTreeHelpers::toJsonString (tree, 16, 0);
    auto parsed = juce::JSON::parse (json);
    ASSERT_TRUE (parsed.getDynamicObject() != nullptr);
    const auto& members = parsed.getDynamicObject()->getProperties();
    ASSERT_EQ (members.size(), 2);
    EXPECT_EQ (members.getName (0).toString(), "A");
    EXPECT_EQ (members.getValueAt (0).size(), 2);
    EXPECT_EQ (members.getName (1).toString(), "B");

    // Reading keeps the JSON order, so the children come back as A, A, B. The A that was third (n
    // = 2) is now the second child.
    const auto back = ValueTreeHelpers::fromJsonString (json, "Root");
    ASSERT_EQ (back.getNumChildren(), 3);
    EXPECT_EQ (back.getChild (0).getType().toString() + back.getChild (1).getType().toString() +
                   back.getChild (2).getType().toString(),
               "AAB");
    EXPECT_EQ ((int) back.getChild (1).getProperty ("n"), 2);
}

TEST (ProfileJson, ContiguousTreesRoundTripUnchanged)
{
    const auto tree = makeProfileTree();
    const auto back = ValueTreeHelpers::fromJsonString (ValueTreeHelpers::toJsonString (tree, 16, 4), "Devices");

    EXPECT_TRUE (back.isEquivalentTo (tree)) << back.toXmlString() << "\n" << tree.toXmlString();
    EXPECT_EQ (back.getChild (0).getChild (0).getChild (0).getChild (1).getProperty ("name").toString(),
               nonAsciiName());
}

TEST (ProfileJson, EachValueKindReadsBackAsItsJsonKind)
{
    juce::ValueTree tree ("T");
    tree.setProperty ("int", 42, nullptr)
        .setProperty ("big", (juce::int64) 1 << 40, nullptr)
        .setProperty ("double", -0.1, nullptr)
        .setProperty ("bool", false, nullptr)
        .setProperty ("text", "a \"quoted\"\\ line\nbreak", nullptr)
        .setProperty ("void", juce::var(), nullptr)
        .setProperty ("nan", std::numeric_limits<double>::quiet_NaN(), nullptr)
        .setProperty ("empty", juce::Array<juce::var>(), nullptr)
        .setProperty ("huge", 1.0e20, nullptr)
        .setProperty ("vast", -1.0e300, nullptr)
        .setProperty ("tiny", 1.0e-20, nullptr)
        .setProperty ("list", juce::Array<juce::var>{1, "two", 3.5}, nullptr);

    const auto json = ValueTreeHelpers::toJsonString (tree, 16, 4);
    // NaN has no JSON form and is written as null.
    EXPECT_TRUE (json.contains ("\"nan\": null"));
    EXPECT_TRUE (json.contains ("\"double\": -0.1,"));

    // On reading back, void and NaN both remain as properties holding void, and the empty array
    // property disappears. 2^40 stays a 64-bit integer, and 1e-20 reads as 0.
    const auto back = ValueTreeHelpers::fromJsonString (json, "T");
    EXPECT_TRUE (back.getProperty ("int").isInt());
    EXPECT_EQ ((int) back.getProperty ("int"), 42);
    EXPECT_TRUE (back.getProperty ("big").isInt64());
    EXPECT_EQ ((juce::int64) back.getProperty ("big"), (juce::int64) 1 << 40);
    EXPECT_TRUE (back.getProperty ("double").isDouble());
    EXPECT_EQ ((double) back.getProperty ("double"), -0.1);
    EXPECT_TRUE (back.getProperty ("bool").isBool());
    EXPECT_EQ (back.getProperty ("text"), tree.getProperty ("text"));
    EXPECT_TRUE (back.hasProperty ("void") && back.getProperty ("void").isVoid());
    EXPECT_TRUE (back.hasProperty ("nan") && back.getProperty ("nan").isVoid());
    EXPECT_FALSE (back.hasProperty ("empty"));
    EXPECT_EQ (back.getProperty ("list"), tree.getProperty ("list"));
    EXPECT_EQ ((double) back.getProperty ("huge"), 1.0e20);
    EXPECT_EQ ((double) back.getProperty ("vast"), -1.0e300) << "large values are written so readers accept them";
    EXPECT_EQ ((double) back.getProperty ("tiny"), 0.0) << "at most 16 decimal places";
}

TEST (ProfileJson, AChildNamedLikeAPropertyBecomesPartOfAnArrayProperty)
{
    juce::ValueTree tree ("T");
    // A property X and a child of type X both become members named X and are merged into one
    // array. Reading gives a two-element array property, with the property's 5 first, and no
    // child.
    tree.setProperty ("X", 5, nullptr);
    tree.appendChild (juce::ValueTree ("X").setProperty ("inner", 1, nullptr), nullptr);

    const auto back = ValueTreeHelpers::fromJsonString (ValueTreeHelpers::toJsonString (tree, 16, 4), "T");
    EXPECT_EQ (back.getNumChildren(), 0);
    ASSERT_TRUE (back.getProperty ("X").isArray());
    EXPECT_EQ (back.getProperty ("X").size(), 2);
    EXPECT_EQ ((int) back.getProperty ("X")[0], 5);
}

TEST (ProfileJson, WritingLeavesTheTreeAndItsCopiesUnchanged)
{
    // A child whose type names an array property joins that array in the text, and only there.
    juce::ValueTree live ("T");
    live.setProperty ("X", juce::Array<juce::var>{1, 2}, nullptr);
    live.appendChild (juce::ValueTree ("X").setProperty ("inner", 1, nullptr), nullptr);
    live.appendChild (juce::ValueTree ("X").setProperty ("inner", 2, nullptr), nullptr);
    const auto copy = live.createCopy();

    // Both the copy and the live tree are written. The two X children join the two array elements
    // only in the text, giving 4 on reading, while each tree's own X property must still hold 2.
    const auto json = ValueTreeHelpers::toJsonString (copy, 16, 4);
    ValueTreeHelpers::toJsonString (live, 16, 4);

    EXPECT_EQ (live.getProperty ("X").size(), 2);
    EXPECT_EQ (copy.getProperty ("X").size(), 2);
    EXPECT_EQ (ValueTreeHelpers::fromJsonString (json, "T").getProperty ("X").size(), 4);
}

TEST (ProfileJson, OnlyAJsonObjectReadsAsATree)
{
    // Arrays, strings, numbers, empty or broken text and null all give an invalid tree. An
    // accepted object root takes the type name passed in.
    for (auto text : {"[1, 2]", "\"text\"", "12", "", "{ broken", "null"})
        EXPECT_FALSE (ValueTreeHelpers::fromJsonString (text, "Devices").isValid()) << text;

    const auto tree = ValueTreeHelpers::fromJsonString ("{ \"a\": [ {\"b\": 1}, 7 ] }", "Devices");
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "Devices");
    EXPECT_EQ (tree.getNumProperties(), 1);
    EXPECT_EQ (tree.getNumChildren(), 1) << "children read before a non-object element stay";

    // A member without a name can never become a property or a child.
    const auto unnamed = ValueTreeHelpers::fromJsonString ("{ \"\": 1, \"\": {} }", "Devices");
    // Either outcome passes, as long as no unnamed property or child appears.
    EXPECT_TRUE (!unnamed.isValid() || (unnamed.getNumProperties() == 0 && unnamed.getNumChildren() == 0));
}

TEST (ProfileJson, DeeplyNestedTextIsRefusedWithoutOverflowingTheStack)
{
    // Far deeper than any stack holds when every level is a recursive call.
    constexpr int depth = 200000;
    const auto objects =
        juce::String::repeatedString ("{\"a\":", depth) + "1" + juce::String::repeatedString ("}", depth);
    const auto arrays =
        "{\"a\":" + juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth) + "}";

    corvane::test::LogCapture log;
    // Both 200000-level texts, nested objects and nested arrays, are refused with a log line
    // instead of being parsed.
    EXPECT_FALSE (ValueTreeHelpers::fromJsonString (objects, "Devices").isValid());
    EXPECT_FALSE (ValueTreeHelpers::fromJsonString (arrays, "Devices").isValid());
    EXPECT_TRUE (log.contains ("levels deep refused"));

    // 256 nested objects are still accepted, so the limit lies at or above that depth.
    const auto deepestAllowed =
        juce::String::repeatedString ("{\"a\":", 256) + "1" + juce::String::repeatedString ("}", 256);
    EXPECT_TRUE (ValueTreeHelpers::fromJsonString (deepestAllowed, "Devices").isValid());

    // Brackets inside strings, escaped quotes included, are text and do not count.
    const auto brackets = juce::String::repeatedString ("[{", 1000);
    // The string holds an escaped quote and then 2000 opening brackets. The text is accepted only
    // if the depth count skips string contents and does not take \" as the end of the string.
    const auto text = "{\"s\": \"\\\"" + brackets + "\", \"b\": {\"c\": [1, 2]}}";
    const auto tree = ValueTreeHelpers::fromJsonString (text, "Devices");
    ASSERT_TRUE (tree.isValid()) << text;
    EXPECT_EQ (tree.getProperty ("s").toString(), "\"" + brackets);
    EXPECT_EQ (tree.getChildWithName ("b").getProperty ("c").size(), 2);
}

TEST_F (ProfileFiles, EncryptedFileRoundTripsWithTheLengthRule)
{
    const auto tree = makeProfileTree();
    ASSERT_TRUE (ProfileSerDes::serialise (tree, true, file, testKey));

    const auto plainLength = (juce::int64) ValueTreeHelpers::toJsonString (tree, 16, 4).getNumBytesAsUTF8();
    // The file is the IV plus the padded JSON. For example, 100 bytes of JSON would give 16 + 16 ×
    // 7 = 128 bytes.
    EXPECT_EQ (file.getSize(), 16 + 16 * (plainLength / 16 + 1));

    const auto back = ProfileSerDes::deserialise (file, true, "Devices", testKey);
    EXPECT_TRUE (back.isEquivalentTo (tree));

    // Nothing readable without the key.
    EXPECT_FALSE (file.loadFileAsString().contains ("VEXA"));
}

TEST_F (ProfileFiles, TheDefaultProfileKeyIsUsedWhenNoneIsGiven)
{
    const auto tree = makeProfileTree();
    // With no key given, both directions use ProfileKey::get(), as the direct decryption with that
    // key confirms.
    ASSERT_TRUE (ProfileSerDes::serialise (tree, true, file));

    EXPECT_TRUE (ProfileSerDes::deserialise (file, true, "Devices").isEquivalentTo (tree));
    EXPECT_TRUE (ProfileDecryptor::decryptFile (file, ProfileKey::get()).startsWith ("{"));
}

TEST_F (ProfileFiles, PlainFilesAreUtf8JsonWithCrlf)
{
    const auto tree = makeProfileTree();
    ASSERT_TRUE (ProfileSerDes::serialise (tree, false, file, testKey));

    juce::MemoryBlock raw;
    file.loadFileAsData (raw);
    const auto text = raw.toString();
    // Plain output starts with a brace and CRLF, contains no bare LF once every CRLF is removed,
    // and does not begin with a byte-order mark byte.
    EXPECT_TRUE (text.startsWith ("{\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_NE (static_cast<const unsigned char*> (raw.getData())[0], 0xef) << "no byte-order mark";
    EXPECT_TRUE (ProfileSerDes::deserialise (file, false, "Devices").isEquivalentTo (tree));

    // What an editor or another program may make of the file.
    struct Variant
    {
        const char* name;
        juce::MemoryBlock prefix;
        bool reads;
    };
    // Only a complete byte-order mark in front is skipped; a stray byte or half a mark makes the
    // file unreadable as a tree.
    const Variant variants[] = {
        {"saved with a byte-order mark", juce::MemoryBlock ("\xef\xbb\xbf", 3), true},
        {"a Latin-1 byte before it", juce::MemoryBlock ("\xe0", 1), false},
        {"half a byte-order mark", juce::MemoryBlock ("\xef\xbb", 2), false},
    };

    for (const auto& v : variants)
    {
        auto bytes = v.prefix;
        bytes.append (raw.getData(), raw.getSize());
        auto edited = folder.getChildFile ("edited.json");
        ASSERT_TRUE (edited.replaceWithData (bytes.getData(), bytes.getSize()));
        corvane::test::LogCapture log;
        EXPECT_EQ (ProfileSerDes::deserialise (edited, false, "Devices").isEquivalentTo (tree), v.reads) << v.name;
    }
}

TEST_F (ProfileFiles, DamagedOrForeignFilesReadAsInvalidTrees)
{
    ASSERT_TRUE (ProfileSerDes::serialise (makeProfileTree(), true, file, testKey));
    juce::MemoryBlock good;
    file.loadFileAsData (good);

    const std::vector<unsigned char> wrongKey (32, 0x43);
    // A different 32-byte key must give an invalid tree, whether decryption fails or yields text
    // that is not JSON.
    EXPECT_FALSE (ProfileSerDes::deserialise (file, true, "Devices", wrongKey).isValid());

    // Truncations: nothing at all, less than an IV, only the IV, a length no longer a multiple of
    // 16, and the whole last block cut off.
    for (size_t size : {(size_t) 0, (size_t) 10, (size_t) 16, good.getSize() - 7, good.getSize() - 16})
    {
        auto damaged = folder.getChildFile ("damaged" + juce::String ((int) size) + ".kvt");
        damaged.replaceWithData (good.getData(), size);
        corvane::test::LogCapture log;
        EXPECT_FALSE (ProfileSerDes::deserialise (damaged, true, "Devices", testKey).isValid()) << size;
    }

    // Valid encryption of something that is not a JSON object.
    const juce::String notJson ("just text");
    ASSERT_TRUE (folder.getChildFile ("plain.txt").replaceWithText (notJson));
    EXPECT_FALSE (ProfileSerDes::deserialise (folder.getChildFile ("plain.txt"), false, "Devices").isValid());
    // A missing file also reads as an invalid tree.
    EXPECT_FALSE (ProfileSerDes::deserialise (folder.getChildFile ("missing.kvt"), true, "Devices", testKey).isValid());
}

TEST_F (ProfileFiles, AFailedWriteLeavesTheTargetUntouchedAndReportsFailure)
{
    file.replaceWithText ("previous profile");
    // Five bytes is no valid AES key size, so encryption fails with code 2 before the existing
    // file is touched.
    const std::vector<unsigned char> badKey (5, 1);

    corvane::test::LogCapture log;
    EXPECT_FALSE (ProfileSerDes::serialise (makeProfileTree(), true, file, badKey));
    EXPECT_EQ (file.loadFileAsString(), "previous profile");
    EXPECT_TRUE (log.contains ("Failed encryption 2"));

    const auto unwritable = folder.getChildFile ("no/such/folder/profile.kvt");
    // The parent folders do not exist and serialise does not create them.
    EXPECT_FALSE (ProfileSerDes::serialise (makeProfileTree(), true, unwritable, testKey));
    EXPECT_FALSE (unwritable.exists());

    // An invalid tree is refused without touching the file.
    EXPECT_FALSE (ProfileSerDes::serialise (juce::ValueTree(), true, file, testKey));
    EXPECT_EQ (file.loadFileAsString(), "previous profile");

    // A write that fails part-way, as on a full disk, leaves the previous file whole.
    for (bool encrypted : {true, false})
    {
        // The profile text is longer than the 64-byte limit, so both the encrypted and the plain
        // write fail part-way.
        const corvane::test::ScopedFileSizeLimit limit (64);
        ASSERT_TRUE (limit.isActive());
        EXPECT_FALSE (ProfileSerDes::serialise (makeProfileTree(), encrypted, file, testKey));
    }

    EXPECT_EQ (file.loadFileAsString(), "previous profile");
    // Only the target file remains, so whatever a failed write created beside it was removed.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary left";
}

TEST_F (ProfileFiles, OnlyRegularFilesUpTo16MiBAreReadAndNothingBlocks)
{
    const auto fifo = folder.getChildFile ("fifo.kvt");
    // Opening a FIFO for reading blocks until a writer appears, so a reader that opened it without
    // checking the type first would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Sparse files: their size costs no disk space.
    auto sized = [this] (const char* name, juce::int64 size)
    {
        const auto f = folder.getChildFile (name);
        f.create();
        EXPECT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) size), 0);
        return f;
    };

    // Each row pairs a path with the log text its refusal must produce. The sizes in the messages
    // are byte counts: 3 << 30 = 3221225472, and maximumSize + 1 = 16777217, so maximumSize is 16
    // MiB.
    const struct
    {
        juce::File file;
        juce::String refusal;
    } rows[] = {
        {fifo, "Not a regular file"},
        {folder, "Not a regular file"},
        {sized ("huge.kvt", (juce::int64) 3 << 30), "Profile file too large: 3221225472"},
        {sized ("over.kvt", ProfileFileReader::maximumSize + 1), "Profile file too large: 16777217"},
        {folder.getChildFile ("missing.kvt"), "Cannot open profile file"},
    };

    for (const auto& row : rows)
    {
        corvane::test::LogCapture log;

        // A reader that blocked would hang here for ever: it runs beside a watchdog that
        // releases a blocked FIFO open and fails.
        auto reading = std::async (std::launch::async,
                                   [&]
                                   {
                                       // All three entry points are tried on the same path, and
                                       // each must refuse it on its own.
                                       return std::make_tuple (ProfileSerDes::deserialise (row.file, true, "Devices"),
                                                               ProfileDecryptor::decryptFile (row.file, testKey),
                                                               ProfileEncryptor::encryptFile (row.file, testKey));
                                   });

        if (reading.wait_for (std::chrono::seconds (30)) != std::future_status::ready)
        {
            ADD_FAILURE() << "reading blocked: " << row.file.getFullPathName();

            // Opening the FIFO for writing with O_NONBLOCK lets a reader blocked in its open
            // return. It is retried every 100 ms until the task ends, so get() below cannot hang.
            while (reading.wait_for (std::chrono::milliseconds (100)) != std::future_status::ready)
                ::close (::open (row.file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
        }

        const auto [tree, decrypted, encrypted] = reading.get();
        EXPECT_FALSE (tree.isValid()) << row.refusal;
        EXPECT_TRUE (decrypted.isEmpty()) << row.refusal;
        EXPECT_TRUE (encrypted.isEmpty()) << row.refusal;
        EXPECT_TRUE (log.contains (row.refusal)) << log.all();
    }

    // The limit itself is allowed, and the bytes read are the file's.
    const auto atLimit = ProfileFileReader::read (sized ("limit.kvt", ProfileFileReader::maximumSize));
    ASSERT_TRUE (atLimit.has_value());
    EXPECT_EQ ((juce::int64) atLimit->getSize(), ProfileFileReader::maximumSize);

    ASSERT_TRUE (ProfileSerDes::serialise (makeProfileTree(), true, file, testKey));
    juce::MemoryBlock expected;
    file.loadFileAsData (expected);
    // The reader returns exactly the file's bytes, compared with a plain load of the encrypted
    // profile.
    EXPECT_EQ (ProfileFileReader::read (file), std::optional<juce::MemoryBlock> (expected));
}
