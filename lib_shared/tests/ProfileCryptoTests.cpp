/*
 * Tests the AES-CBC routines and the profile encryption built on them. The plusaes calls are
 * checked against known CBC vectors and for the result code each bad argument gives.
 * ProfileEncryptor and ProfileDecryptor are checked for their output layout (a 16-byte IV, then
 * padded blocks), for round trips, and for the log line a failed decryption leaves. ProfileKey is
 * checked for the order in which it looks for a key and for the fallback to its default.
 */
#include "profiles/AesCbc.h"
#include "profiles/ProfileDecryptor.h"
#include "profiles/ProfileEncryptor.h"
#include "profiles/ProfileKey.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include "testing/TemporaryHome.h"

#include <cstdlib>

using namespace shared;

namespace
{
// Parses hex text into bytes through juce::MemoryBlock. Every string passed here is pairs of hex
// digits, so 64 digits give a 32-byte key.
std::vector<unsigned char> bytes (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    auto* data = static_cast<const unsigned char*> (block.getData());
    return {data, data + block.getSize()};
}

const std::vector<unsigned char> testKey = bytes ("00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210");
const std::vector<unsigned char> otherKey = bytes ("ffeeddccbbaa99887766554433221100fedcba98765432100123456789abcdef");

// NIST SP 800-38A, F.2.1 and F.2.5 (CBC-AES128 and CBC-AES256).
const char* const nistIv = "000102030405060708090a0b0c0d0e0f";
const char* const nistPlain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
} // namespace

TEST (ProfileAes, MatchesTheNistCbcVectors)
{
    // Each row pairs a key with the expected ciphertext of the shared 64-byte plaintext under the
    // shared IV. The first key has 32 hex digits (16 bytes) and the second has 64 (32 bytes).
    const struct
    {
        const char* key;
        const char* cipher;
    } vectors[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                             "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };

    const auto iv = bytes (nistIv);
    const auto plain = bytes (nistPlain);

    for (const auto& v : vectors)
    {
        const auto key = bytes (v.key);
        const auto expected = bytes (v.cipher);

        std::vector<unsigned char> cipher (64);
        // The final false turns padding off, so four whole 16-byte blocks in give exactly 64 bytes
        // out.
        ASSERT_EQ (plusaes::encrypt_cbc (plain.data(), 64, key.data(), key.size(), iv.data(), cipher.data(), 64, false),
                   plusaes::success);
        EXPECT_EQ (cipher, expected) << v.key;

        // A nullptr pad-size argument decrypts without stripping padding, matching the unpadded
        // encryption above.
        std::vector<unsigned char> back (64);
        ASSERT_EQ (
            plusaes::decrypt_cbc (cipher.data(), 64, key.data(), key.size(), iv.data(), back.data(), 64, nullptr),
            plusaes::success);
        EXPECT_EQ (back, plain);

        // With padding the same blocks come first, then one whole block of pad bytes.
        std::vector<unsigned char> padded (80);
        ASSERT_EQ (plusaes::encrypt_cbc (plain.data(), 64, key.data(), key.size(), iv.data(), padded.data(), 80, true),
                   plusaes::success);
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), padded.begin()));

        size_t pad = 0;
        std::vector<unsigned char> unpadded (64);
        ASSERT_EQ (
            plusaes::decrypt_cbc (padded.data(), 80, key.data(), key.size(), iv.data(), unpadded.data(), 64, &pad),
            plusaes::success);
        // Padding a 64-byte input, already a multiple of 16, adds one whole block. So 80 bytes are
        // produced, decryption reports 16 pad bytes removed, and the original 64 bytes fit the
        // 64-byte buffer.
        EXPECT_EQ (pad, 16u);
        EXPECT_EQ (unpadded, plain);
    }
}

TEST (ProfileAes, ReportsEachFailureWithItsCode)
{
    const auto key = testKey;
    std::vector<unsigned char> data (48, 0x5a), out (128);

    // One fault per call: 15 and 17 bytes are not multiples of 16, 20 and 31 are not valid key
    // lengths, and 32 padded bytes need 48 bytes of output where only 32 are given.
    EXPECT_EQ (plusaes::encrypt_cbc (data.data(), 15, key.data(), 32, nullptr, out.data(), 128, false),
               plusaes::dataSizeNotBlockMultiple);
    EXPECT_EQ (plusaes::encrypt_cbc (data.data(), 16, key.data(), 20, nullptr, out.data(), 128, true),
               plusaes::invalidKeySize);
    EXPECT_EQ (plusaes::encrypt_cbc (data.data(), 32, key.data(), 32, nullptr, out.data(), 32, true),
               plusaes::bufferTooSmall);
    EXPECT_EQ (plusaes::decrypt_cbc (data.data(), 17, key.data(), 32, nullptr, out.data(), 128, nullptr),
               plusaes::dataSizeNotBlockMultiple);
    EXPECT_EQ (plusaes::decrypt_cbc (data.data(), 16, key.data(), 31, nullptr, out.data(), 128, nullptr),
               plusaes::invalidKeySize);

    // Several faults at once: the checks run in the order of the codes, so the first one is told.
    EXPECT_EQ (plusaes::encrypt_cbc (data.data(), 15, key.data(), 20, nullptr, out.data(), 8, false),
               plusaes::dataSizeNotBlockMultiple);
    EXPECT_EQ (plusaes::decrypt_cbc (data.data(), 17, key.data(), 31, nullptr, out.data(), 8, nullptr),
               plusaes::dataSizeNotBlockMultiple);
    // With a valid data length, the bad key size is reported before the too-small 8-byte buffer.
    EXPECT_EQ (plusaes::encrypt_cbc (data.data(), 32, key.data(), 20, nullptr, out.data(), 8, true),
               plusaes::invalidKeySize);
    EXPECT_EQ (plusaes::decrypt_cbc (data.data(), 48, key.data(), 31, nullptr, out.data(), 8, nullptr),
               plusaes::invalidKeySize);

    size_t pad = 0;
    // Zero bytes is a multiple of 16, yet decrypting nothing is reported as bufferTooSmall.
    EXPECT_EQ (plusaes::decrypt_cbc (data.data(), 0, key.data(), 32, nullptr, out.data(), 128, &pad),
               plusaes::bufferTooSmall);
    // Even with padding to strip, 48 bytes do not fit in 31. Without the pad pointer nothing is
    // stripped, so all 48 must fit and 47 fails.
    EXPECT_EQ (plusaes::decrypt_cbc (data.data(), 48, key.data(), 32, nullptr, out.data(), 31, &pad),
               plusaes::bufferTooSmall);
    EXPECT_EQ (plusaes::decrypt_cbc (data.data(), 48, key.data(), 32, nullptr, out.data(), 47, nullptr),
               plusaes::bufferTooSmall);

    // Blocks whose plaintext ends in an impossible pad: 0, 17, and 3 with a wrong byte before it.
    for (auto ending :
         {std::vector<unsigned char>{0}, std::vector<unsigned char>{17}, std::vector<unsigned char>{2, 3, 3}})
    {
        // 32 'x' bytes whose tail is overwritten by the bad ending, then encrypted without
        // padding, so decryption finds that ending as the pad. For {2, 3, 3} the last byte claims
        // three pad bytes, but the third byte from the end is 2.
        std::vector<unsigned char> plain (32, 'x');
        std::copy (ending.begin(), ending.end(), plain.end() - (long) ending.size());
        std::vector<unsigned char> cipher (32);
        ASSERT_EQ (plusaes::encrypt_cbc (plain.data(), 32, key.data(), 32, nullptr, cipher.data(), 32, false),
                   plusaes::success);
        EXPECT_EQ (plusaes::decrypt_cbc (cipher.data(), 32, key.data(), 32, nullptr, out.data(), 128, &pad),
                   plusaes::invalidPadding);
    }
}

TEST (ProfileEncryption, OutputIsIvPlusPaddedBlocksAndRoundTrips)
{
    // Sizes around block boundaries, with the expected size 16 + 16 × (size / 16 + 1). For
    // example, 0 and 15 give 32, 16 and 31 give 48, and 100 gives 16 + 112 = 128.
    for (size_t size : std::initializer_list<size_t>{0, 1, 15, 16, 31, 32, 100})
    {
        juce::String text = juce::String::repeatedString ("a", (int) size);
        const auto encrypted =
            ProfileEncryptor::encryptData (reinterpret_cast<const unsigned char*> (text.toRawUTF8()), size, testKey);

        EXPECT_EQ (encrypted.getSize(), 16 + 16 * (size / 16 + 1)) << size;
        EXPECT_EQ (ProfileDecryptor::decryptData (encrypted, testKey), text) << size;
    }

    const juce::MemoryBlock data ("same profile", 12);
    // The IV is stored at the front of the output, so two equal outputs for the same 12 bytes and
    // key would mean a repeated IV.
    EXPECT_NE (ProfileEncryptor::encryptData (data, testKey), ProfileEncryptor::encryptData (data, testKey))
        << "every file gets a fresh random IV";
}

TEST (ProfileEncryption, DecryptionFailuresAreLoggedWithTheirCodeAndGiveNoText)
{
    const juce::String text ("{\"version\": \"1.3.5\"}");
    const auto encrypted =
        ProfileEncryptor::encryptData (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), testKey);

    // A wrong key passes the padding test for about one IV in 256, so that case gets a file with a
    // fixed IV, whose result never changes from run to run.
    const auto fixedIv = bytes (nistIv);
    // Laid out as encryptData lays out its output: the fixed IV in the first 16 bytes, then 32
    // bytes of ciphertext. That holds the text's 20 UTF-8 bytes plus 12 pad bytes.
    juce::MemoryBlock fixedIvFile (16 + 32, true);
    fixedIvFile.copyFrom (fixedIv.data(), 0, 16);
    ASSERT_EQ (plusaes::encrypt_cbc (reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                                     text.getNumBytesAsUTF8(), testKey.data(), testKey.size(), fixedIv.data(),
                                     static_cast<unsigned char*> (fixedIvFile.getData()) + 16, 32, true),
               plusaes::success);
    // The right key reads this file, so the later failure with otherKey comes from the key alone.
    ASSERT_EQ (ProfileDecryptor::decryptData (fixedIvFile, testKey), text);

    // The number in each expected line follows the fault. Code 1 is a length that is not a
    // multiple of 16 (size minus 5). Code 2 is a 30-byte key. Code 3 means nothing follows the IV
    // (empty data, or only the IV). Code 4 is padding that fails under the wrong key.
    const struct
    {
        juce::MemoryBlock data;
        std::vector<unsigned char> key;
        juce::String expectedLine;
    } cases[] = {
        {juce::MemoryBlock(), testKey, "Failed decryption 3"},
        {juce::MemoryBlock (encrypted.getData(), 16), testKey, "Failed decryption 3"},
        {juce::MemoryBlock (encrypted.getData(), encrypted.getSize() - 5), testKey, "Failed decryption 1"},
        {encrypted, std::vector<unsigned char> (testKey.begin(), testKey.begin() + 30), "Failed decryption 2"},
        {fixedIvFile, otherKey, "Failed decryption 4"},
    };

    for (const auto& c : cases)
    {
        corvane::test::LogCapture log;
        EXPECT_TRUE (ProfileDecryptor::decryptData (c.data, c.key).isEmpty());
        // Exactly one captured line, so a failure logs once and returns empty text.
        EXPECT_EQ (log.lines(), juce::StringArray (c.expectedLine)) << c.expectedLine;
    }

    corvane::test::LogCapture log;
    // The pointer overload treats a null block like empty data and logs code 3.
    EXPECT_TRUE (ProfileDecryptor::decryptData (static_cast<const juce::MemoryBlock*> (nullptr), testKey).isEmpty());
    EXPECT_TRUE (log.contains ("Failed decryption 3"));
}

TEST (ProfileEncryption, TextEndsAtTheFirstNulAndMustBeUtf8)
{
    const unsigned char withNul[] = {'a', 'b', 0, 'c'};
    // The text is cut at the zero byte, so the 'c' after it is lost.
    EXPECT_EQ (ProfileDecryptor::decryptData (ProfileEncryptor::encryptData (withNul, 4, testKey), testKey), "ab");

    // Bytes 0xff and 0xfe never occur in valid UTF-8, so the decryption succeeds but its text is
    // refused with a log line.
    const unsigned char notUtf8[] = {'a', 0xff, 0xfe, 'b'};
    corvane::test::LogCapture log;
    EXPECT_TRUE (
        ProfileDecryptor::decryptData (ProfileEncryptor::encryptData (notUtf8, 4, testKey), testKey).isEmpty());
    EXPECT_TRUE (log.contains ("Failed decryption"));
}

TEST (ProfileEncryption, FilesAreEncryptedAndDecryptedWhole)
{
    auto file = juce::File::createTempFile (".bin");
    // Includes a two-byte UTF-8 sequence, so the whole-file path also carries non-ASCII text.
    file.replaceWithText ("file content \xc3\xa9");
    const auto encrypted = ProfileEncryptor::encryptFile (file, testKey);
    auto encryptedFile = juce::File::createTempFile (".kvt");
    encryptedFile.replaceWithData (encrypted.getData(), encrypted.getSize());

    EXPECT_EQ (ProfileDecryptor::decryptFile (encryptedFile, testKey), file.loadFileAsString());
    // A missing file gives empty output in both directions rather than an error.
    EXPECT_TRUE (ProfileEncryptor::encryptFile (juce::File ("/nonexistent/file"), testKey).isEmpty());
    EXPECT_TRUE (ProfileDecryptor::decryptFile (juce::File ("/nonexistent/file"), testKey).isEmpty());

    file.deleteFile();
    encryptedFile.deleteFile();
}

class ProfileKeySettings : public corvane::test::TemporaryHomeTest
{
protected:
    // Both variables are cleared after each test so a key set by one test cannot reach the next
    // through the process environment.
    void TearDown() override
    {
        ::unsetenv ("CORVANE_PROFILE_KEY");
        ::unsetenv ("CORVANE_PROFILE_KEY_FILE");
    }
};

TEST_F (ProfileKeySettings, KeyComesFromEnvironmentThenKeyFileThenDefault)
{
    const char* hex = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";
    ASSERT_EQ (ProfileKey::getDefault().size(), 32u);
    EXPECT_EQ (ProfileKey::loadFromSettings(), ProfileKey::getDefault());

    // The user's key file: hexadecimal text, or 32 raw bytes.
    auto userKeyFile =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Corvane/profile.key");
    userKeyFile.getParentDirectory().createDirectory();
    // Exactly 32 raw bytes in the user's key file are taken as they stand, and this file outranks
    // the default.
    userKeyFile.replaceWithData (otherKey.data(), otherKey.size());
    EXPECT_EQ (ProfileKey::loadFromSettings(), otherKey);

    auto namedKeyFile = home().getChildFile ("named.key");
    // The same hex as testKey, split after 32 digits, so a line break inside the hex is accepted.
    // The file named by CORVANE_PROFILE_KEY_FILE outranks the user's key file.
    namedKeyFile.replaceWithText (juce::String (hex).substring (0, 32) + "\n" + juce::String (hex).substring (32));
    ::setenv ("CORVANE_PROFILE_KEY_FILE", namedKeyFile.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (ProfileKey::loadFromSettings(), testKey);

    ::setenv ("CORVANE_PROFILE_KEY", "FFEEDDCCBBAA99887766554433221100FEDCBA98765432100123456789ABCDEF", 1);
    // The environment key, written in upper-case digits here, outranks both files.
    EXPECT_EQ (ProfileKey::loadFromSettings(), otherKey);
}

TEST_F (ProfileKeySettings, InvalidSettingsFallBackToTheDefaultWithoutLoggingTheKey)
{
    const juce::String tooShort ("00112233445566778899aabbccddeeff");
    ::setenv ("CORVANE_PROFILE_KEY", tooShort.toRawUTF8(), 1);

    corvane::test::LogCapture log;
    // 32 hex digits give only 16 bytes, so the value is refused and the default is kept. The log
    // names the variable but must not echo the value.
    EXPECT_EQ (ProfileKey::loadFromSettings(), ProfileKey::getDefault());
    EXPECT_TRUE (log.contains ("CORVANE_PROFILE_KEY"));
    EXPECT_FALSE (log.all().contains (tooShort));

    ::unsetenv ("CORVANE_PROFILE_KEY");
    auto badFile = home().getChildFile ("bad.key");
    badFile.replaceWithText ("not a key");
    ::setenv ("CORVANE_PROFILE_KEY_FILE", badFile.getFullPathName().toRawUTF8(), 1);
    // Nine bytes of text are neither valid hex nor 32 raw bytes, so this file is refused as well.
    EXPECT_EQ (ProfileKey::loadFromSettings(), ProfileKey::getDefault());
    EXPECT_TRUE (log.contains ("holds no valid 32-byte key"));

    // fromHex gives a false result for a non-hex character and for empty text.
    EXPECT_FALSE (ProfileKey::fromHex ("zz112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210"));
    EXPECT_FALSE (ProfileKey::fromHex (""));
}
