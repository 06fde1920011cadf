/*
 * Supplies the 32-byte key for profile files. get caches loadFromSettings in a function-local
 * static, so the settings are read once per process and later changes are not seen. readSetting
 * tries the hexadecimal environment variable first, then a key file. fromFileContent accepts
 * hexadecimal text first, then raw bytes. Any failure yields no key, and loadFromSettings then
 * uses getDefault.
 */
#include "profiles/ProfileKey.h"

#include "profiles/ProfileFileReader.h"

namespace shared
{
namespace
{
const ProfileKey::Setting profileKeySetting{"CORVANE_PROFILE_KEY", "CORVANE_PROFILE_KEY_FILE", "profile.key",
                                            "; using the default profile key"};
} // namespace

const std::vector<unsigned char>& ProfileKey::getDefault()
{
    static const std::vector<unsigned char> key{0xa0, 0xb6, 0xea, 0x44, 0x6b, 0x2f, 0xea, 0xb7, 0x00, 0xe8, 0x67,
                                                0x4c, 0x40, 0x0d, 0x30, 0x0d, 0x69, 0x6b, 0x63, 0xe8, 0xbb, 0xe9,
                                                0x1e, 0x8c, 0x72, 0x51, 0x02, 0x13, 0xef, 0x04, 0x43, 0x7b};
    return key;
}

const std::vector<unsigned char>& ProfileKey::get()
{
    static const std::vector<unsigned char> key = loadFromSettings();
    return key;
}

std::optional<std::vector<unsigned char>> ProfileKey::fromHex (const juce::String& text)
{
    // White space is removed before counting: 32 pairs such as "0a 1b ..." become exactly 64
    // digits, which is size * 2. Any other length or character gives no key.
    const auto digits = text.removeCharacters (" \t\r\n");

    if (digits.length() != (int) size * 2 || !digits.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    std::vector<unsigned char> key;

    // Each pair of digits becomes one byte: "ff" gives 255.
    for (int i = 0; i < digits.length(); i += 2)
        key.push_back ((unsigned char) digits.substring (i, i + 2).getHexValue32());

    return key;
}

std::optional<std::vector<unsigned char>> ProfileKey::fromFileContent (const juce::MemoryBlock& content)
{
    // Hexadecimal is tried first. A 32-byte raw file can never pass it, because its text has at
    // most 32 characters, not 64, so it falls to the raw branch.
    if (auto key = fromHex (content.toString()))
        return key;

    if (content.getSize() == size)
    {
        auto* bytes = static_cast<const unsigned char*> (content.getData());
        return std::vector<unsigned char> (bytes, bytes + size);
    }

    return std::nullopt;
}

std::vector<unsigned char> ProfileKey::loadFromSettings()
{
    return readSetting (profileKeySetting).value_or (getDefault());
}

std::optional<std::vector<unsigned char>> ProfileKey::readSetting (const Setting& setting)
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (setting.variable, {});

    // A variable that is set but invalid does not fall through to the key file: the result is no
    // key, so the default is used.
    if (fromEnvironment.isNotEmpty())
    {
        if (auto key = fromHex (fromEnvironment))
            return key;

        juce::Logger::writeToLog (juce::String (setting.variable) + " does not hold 64 hexadecimal digits" +
                                  setting.whenMissing);
        return std::nullopt;
    }

    const auto keyFilePath = juce::SystemStats::getEnvironmentVariable (setting.fileVariable, {});
    // An empty or relative path falls back to the default file location; a relative one is also
    // logged below.
    const auto keyFile = juce::File::isAbsolutePath (keyFilePath)
                             ? juce::File (keyFilePath)
                             : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                   .getChildFile ("Corvane")
                                   .getChildFile (setting.fileName);

    if (keyFilePath.isNotEmpty() && !juce::File::isAbsolutePath (keyFilePath))
        juce::Logger::writeToLog (juce::String (setting.fileVariable) + " is not an absolute path: " + keyFilePath);

    // With no variable set, a missing default file is normal and is not logged.
    if (!keyFile.existsAsFile())
    {
        if (keyFilePath.isNotEmpty())
            juce::Logger::writeToLog ("Key file not found: " + keyFile.getFullPathName() + setting.whenMissing);
        return std::nullopt;
    }

    // Opened once, and read only when it is a small regular file: a FIFO or device named here
    // must not block the program's start.
    if (const auto content = ProfileFileReader::read (keyFile, {"key", maximumKeyFileSize}))
        if (auto key = fromFileContent (*content))
            return key;

    // Reached when the read is refused or fails, or the content is neither 64 digits nor 32 bytes.
    juce::Logger::writeToLog ("Key file " + keyFile.getFullPathName() + " holds no valid 32-byte key" +
                              setting.whenMissing);
    return std::nullopt;
}
} // namespace shared
