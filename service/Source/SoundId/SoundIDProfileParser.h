#pragma once

#include "SoundId/Profile.h"

#include <memory>

namespace Sonarworks
{
/** Reads a SoundID profile JSON document into a Profile. Never throws and never logs: text that
    is not a JSON object or array (or nests too deeply to be read safely) gives a profile that is
    not valid, with every field at its default; missing or mistyped keys take their defaults. */
class SoundIDProfileParser
{
public:
    /** A new profile read from the text; never null. */
    static std::unique_ptr<Profile> createProfileFromJson (const juce::String& text);

    /** "flat", "customeq" and "translationcheck", in any letter case, give their mode; any other
        text gives UNKNOWN_MODE. */
    static Profile::TARGET_MODE textToTargetMode (const juce::String& text);

private:
    static void readProfileConfigs (Profile& profile, const juce::var& configs);
    static void readChannelConfigs (Profile& profile, const juce::var& configs);
    static std::unique_ptr<Profile::ChannelConfig> readChannel (const juce::var& channel);
};
} // namespace Sonarworks
