/*
 * Reads the SoundID key setting through the shared profile-key reader and caches the first reading
 * for the rest of the process.
 */
#include "SoundIdManager/SoundIdKey.h"

#include "profiles/ProfileKey.h"

namespace Corvane::Secrets
{
std::optional<std::vector<unsigned char>> readSoundIdKey()
{
    static const shared::ProfileKey::Setting setting{"CORVANE_SOUNDID_KEY", "CORVANE_SOUNDID_KEY_FILE", "soundid.key",
                                                     "; encrypted SoundID profiles are refused"};
    return shared::ProfileKey::readSetting (setting);
}

const std::optional<std::vector<unsigned char>>& soundIdKey()
{
    // A function-local static is initialised once, on the first call, so later changes to the
    // variables or the file are not seen; readSoundIdKey reads afresh.
    static const auto key = readSoundIdKey();
    return key;
}
} // namespace Corvane::Secrets
