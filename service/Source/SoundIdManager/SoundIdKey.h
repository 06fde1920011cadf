#pragma once

#include <optional>
#include <vector>

namespace Corvane::Secrets
{
/** The 32-byte AES key of encrypted SoundID profiles, a setting read once: CORVANE_SOUNDID_KEY
    (64 hexadecimal digits), else the file named by CORVANE_SOUNDID_KEY_FILE, else
    ~/.config/Corvane/soundid.key. There is no default: without a key, encrypted SoundID profiles
    are refused. The key is never logged. */
const std::optional<std::vector<unsigned char>>& soundIdKey();

/** Reads the setting now (soundIdKey keeps the first reading). */
std::optional<std::vector<unsigned char>> readSoundIdKey();
} // namespace Corvane::Secrets
