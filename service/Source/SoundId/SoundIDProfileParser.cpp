/*
 * Turns SoundID profile JSON text into a Profile in a fixed order. The top-level values are read
 * with defaults, then profile_configs maps each profile id to a sample rate. Each channel_config
 * entry then files its channels under the rate its profile_id maps to. Every key is optional and
 * takes the default passed to getProperty.
 */
#include "SoundId/SoundIDProfileParser.h"

#include "SoundId/SoundIdLegacy.h"
#include "profiles/BoundedJson.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace Sonarworks
{
namespace
{
/** A JSON value as an int: JUCE's conversion, with non-integer numbers clamped to the int range
    first (a conversion out of range would be undefined). */
int toInt (const juce::var& value)
{
    if (!value.isDouble())
        return (int) value;

    const auto d = (double) value;

    if (std::isnan (d))
        return 0;

    // The cast truncates toward zero after clamping: 3e10 gives 2147483647 and -2.9 gives -2.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
}

/** A JSON value as a 32-bit float, clamped to the float range. */
float toFloat (const juce::var& value)
{
    // A double such as 1e300 does not fit a float, so it is clamped first and becomes FLT_MAX.
    return (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, (double) value);
}

bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}
} // namespace

std::unique_ptr<Profile> SoundIDProfileParser::createProfileFromJson (const juce::String& text)
{
    auto profile = std::make_unique<Profile>();
    juce::var document;

    // Only an object or an array counts as a document; anything else reads as absent keys.
    profile->valid = shared::parseBoundedJson (text, document).wasOk() && (document.isObject() || document.isArray());

    // With the document reset to void, every read below takes its default, so an invalid profile
    // gets name "N/A", headroom -1, UNKNOWN_MODE and no configurations.
    if (!profile->valid)
        document = juce::var();

    profile->name = document.getProperty ("name", "N/A").toString();
    profile->safeHeadroom = (double) document.getProperty ("safe_headroom", -1.0);
    profile->targetMode = textToTargetMode (document.getProperty ("target_mode", "N/A").toString());
    // Profile configs must be read first, because readChannelConfigs looks each profile_id up in
    // sampleRateById.
    readProfileConfigs (*profile, document["profile_configs"]);
    readChannelConfigs (*profile, document["channel_config"]);
    return profile;
}

Profile::TARGET_MODE SoundIDProfileParser::textToTargetMode (const juce::String& text)
{
    if (text.equalsIgnoreCase ("flat"))
        return Profile::FLAT;

    if (text.equalsIgnoreCase ("customeq"))
        return Profile::CUSTOM_EQ;

    if (text.equalsIgnoreCase ("translationcheck"))
        return Profile::TRANSLATION_CHECK;

    return Profile::UNKNOWN_MODE;
}

void SoundIDProfileParser::readProfileConfigs (Profile& profile, const juce::var& configs)
{
    if (!configs.isArray())
        return;

    for (const auto& config : *configs.getArray())
    {
        const auto id = toInt (config.getProperty ("id", -1));
        // Missing keys give -1, which passes the zero check below, so an entry without an id but
        // with a rate is filed under id -1.
        const auto rate = toInt (config.getProperty ("sample_rate", -1));

        // The first rate given for an id stays.
        if (id != 0 && rate != 0)
            profile.sampleRateById.emplace (id, rate);
    }
}

void SoundIDProfileParser::readChannelConfigs (Profile& profile, const juce::var& configs)
{
    if (!configs.isArray())
        return;

    profile.configsBySampleRate.clear();

    for (const auto& config : *configs.getArray())
    {
        // An id with no known rate gives -1, so its channels are filed under rate -1 rather than
        // dropped.
        const auto rate = profile.getSampleRateFromId (toInt (config.getProperty ("profile_id", -1)));
        // The rate's list is created before the channels check, so an entry without a channels
        // array still leaves an empty list and makes hasConfigurationForSampleRate true for that
        // rate.
        auto& channels = profile.configsBySampleRate[rate];
        const auto channelArray = config["channels"];

        if (!channelArray.isArray())
            continue;

        profile.numChannels = channelArray.size();

        for (const auto& channel : *channelArray.getArray())
            channels.push_back (readChannel (channel));
    }
}

std::unique_ptr<Profile::ChannelConfig> SoundIDProfileParser::readChannel (const juce::var& channel)
{
    auto config = std::make_unique<Profile::ChannelConfig>();
    config->balanceGain = (double) channel.getProperty ("balance_gain", -1.0);
    config->delay = (double) channel.getProperty ("delay", -1.0);
    config->postGain = toFloat (channel.getProperty ("post_gain", -1.0));
    config->preGain = toFloat (channel.getProperty ("pre_gain", -1.0));

    const auto name = channel.getProperty ("type", "INVALID").toString().trim().toUpperCase();
    const auto id = SoundIdLegacy::nameToId.find (name);
    // Names are matched after trimming and upper-casing, so " sub " finds SUB; the "INVALID"
    // default and any unknown name give -1.
    config->type = id != SoundIdLegacy::nameToId.end() ? (int) id->second : -1;

    if (const auto* sections = channel["coefs"].getArray())
    {
        for (const auto& section : *sections)
        {
            // A section that is not an array is kept as an empty one, so section positions match
            // the document.
            auto& stored = config->coefficients.emplace_back();

            if (const auto* numbers = section.getArray())
                for (const auto& number : *numbers)
                    stored.push_back ((double) number);
        }
    }

    if (const auto* filters = channel["peqFilters"].getArray())
    {
        for (const auto& filter : *filters)
        {
            // When a filter is kept, a missing value reads as 0, so {"gain": 2} gives frequency 0,
            // gain 2 and Q 0.
            const auto frequency = filter["frequency"], gain = filter["gain"], qFactor = filter["qFactor"];

            // A filter counts when any of its three values is a number, whether written with a
            // decimal point or not.
            if (isNumber (frequency) || isNumber (gain) || isNumber (qFactor))
                config->parametricParameters.push_back ({(double) frequency, (double) gain, (double) qFactor});
        }
    }

    return config;
}
} // namespace Sonarworks
