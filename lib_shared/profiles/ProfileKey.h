#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace shared
{
/** The AES-256 key of profile files. Every installation that exchanges profile files must hold
    the same key, so the default is one fixed value; an installation may set its own, read once:

    - the environment variable CORVANE_PROFILE_KEY: 64 hexadecimal digits;
    - else the file named by CORVANE_PROFILE_KEY_FILE, else the file "Corvane/profile.key" in the
      user's application-data folder, when it exists: 64 hexadecimal digits (white space ignored)
      or exactly 32 raw bytes. Only a regular file of at most maximumKeyFileSize bytes is read.

    A setting that holds no valid key is reported in the log and the default is used. The key is
    never written to the log.

    The same readers serve other 32-byte keys that are settings of their own (readSetting), such
    as the SoundID key, which has no default. */
class ProfileKey
{
public:
    static constexpr size_t size = 32;

    /** The largest key file read: 64 hexadecimal digits with room for white space. */
    static constexpr juce::int64 maximumKeyFileSize = 4096;

    /** Where one key setting is read from: an environment variable holding the hexadecimal
        digits, else the file named by a second variable, else a file of that name in the
        "Corvane" folder of the user's application-data folder. */
    struct Setting
    {
        const char* variable;     ///< e.g. "CORVANE_PROFILE_KEY"
        const char* fileVariable; ///< e.g. "CORVANE_PROFILE_KEY_FILE"
        const char* fileName;     ///< e.g. "profile.key"
        juce::String whenMissing; ///< appended to the log line of a setting that holds no key
    };

    /** The key of a setting, or none (with one log line when the setting is there but holds no
        valid key). The key itself is never logged. */
    static std::optional<std::vector<unsigned char>> readSetting (const Setting& setting);

    /** The key profile files are written and read with. */
    static const std::vector<unsigned char>& get();

    /** Reads the key from the settings above, falling back to the default. */
    static std::vector<unsigned char> loadFromSettings();

    /** A key from 64 hexadecimal digits (white space ignored), or none. */
    static std::optional<std::vector<unsigned char>> fromHex (const juce::String& text);

    /** A key from a key file's content (hexadecimal text or 32 raw bytes), or none. */
    static std::optional<std::vector<unsigned char>> fromFileContent (const juce::MemoryBlock& content);

    /** The project's fixed default key. */
    static const std::vector<unsigned char>& getDefault();
};
} // namespace shared
