#include "SoundId/SoundIDProfileParser.h"

#include "SoundId/SoundIdLegacy.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace Sonarworks
{
namespace
{
// TO BE REPLACED by shared::parseBoundedJson from "profiles/BoundedJson.h" (the same signature)
// as soon as lib_shared has it; until then this is the parser's one JSON entry.
// JUCE's JSON parser recurses once per nesting level, reads number literals digit by digit, after
// a minus sign reads one character without looking for the end of the text (so "[-" makes it read
// past the text's buffer), and steps over a malformed UTF-8 sequence by its first byte alone (so a
// cut-off sequence at the end makes it read past the buffer too). Text from a peer is therefore
// refused, before JUCE parses it, when it is not well-formed UTF-8, nests deeper than 256 levels,
// holds a number literal longer than 40 characters or one whose integer part has more than 18
// digits (JUCE sums those in a 64-bit integer, which would overflow), or has a minus sign outside
// a string that no digit follows. On failure result is left void.
juce::Result parseBoundedJson (const juce::String& text, juce::var& result)
{
    constexpr int maximumNestingDepth = 256;
    constexpr int maximumNumberLength = 40;
    constexpr int maximumIntegerDigits = 18;

    result = juce::var();

    if (!juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()))
        return juce::Result::fail ("JSON text is not valid UTF-8");

    int depth = 0, numberLength = 0, integerDigits = 0;
    bool inString = false, digitExpected = false;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inString)
        {
            if (c == '\\' && !p.isEmpty())
                p.getAndAdvance();
            else if (c == '"')
                inString = false;

            continue;
        }

        if (digitExpected && !juce::CharacterFunctions::isWhitespace (c))
        {
            if (!juce::CharacterFunctions::isDigit (c))
                return juce::Result::fail ("JSON minus sign without a number");

            digitExpected = false;
        }

        const auto inNumber =
            juce::CharacterFunctions::isDigit (c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        const auto startsNumber = inNumber && numberLength == 0;
        numberLength = inNumber ? numberLength + 1 : 0;

        // Digits count towards the integer part from the start of a literal until a point or
        // an exponent; -1 marks that part as finished.
        if (startsNumber)
            integerDigits = 0;

        if (c == '.' || c == 'e' || c == 'E')
            integerDigits = -1;
        else if (juce::CharacterFunctions::isDigit (c) && integerDigits >= 0 && ++integerDigits > maximumIntegerDigits)
            return juce::Result::fail ("JSON integer longer than " + juce::String (maximumIntegerDigits) + " digits");

        if (numberLength > maximumNumberLength)
            return juce::Result::fail ("JSON number longer than " + juce::String (maximumNumberLength) + " characters");

        if (c == '-')
            digitExpected = true;
        else if (c == '"')
            inString = true;
        else if ((c == '{' || c == '[') && ++depth > maximumNestingDepth)
            return juce::Result::fail ("JSON nested more than " + juce::String (maximumNestingDepth) + " levels deep");
        else if (c == '}' || c == ']')
            --depth;
    }

    if (digitExpected)
        return juce::Result::fail ("JSON minus sign without a number");

    juce::var parsed;
    const auto parse = juce::JSON::parse (text, parsed);

    if (parse.wasOk())
        result = parsed;

    return parse;
}

/** A JSON value as an int: JUCE's conversion, with non-integer numbers clamped to the int range
    first (a conversion out of range would be undefined). */
int toInt (const juce::var& value)
{
    if (!value.isDouble())
        return (int) value;

    const auto d = (double) value;

    if (std::isnan (d))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
}

/** A JSON value as a 32-bit float, clamped to the float range. */
float toFloat (const juce::var& value)
{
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
    profile->valid = parseBoundedJson (text, document).wasOk() && (document.isObject() || document.isArray());

    if (!profile->valid)
        document = juce::var();

    profile->name = document.getProperty ("name", "N/A").toString();
    profile->safeHeadroom = (double) document.getProperty ("safe_headroom", -1.0);
    profile->targetMode = textToTargetMode (document.getProperty ("target_mode", "N/A").toString());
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
        const auto rate = profile.getSampleRateFromId (toInt (config.getProperty ("profile_id", -1)));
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
    config->type = id != SoundIdLegacy::nameToId.end() ? (int) id->second : -1;

    if (const auto* sections = channel["coefs"].getArray())
    {
        for (const auto& section : *sections)
        {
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
