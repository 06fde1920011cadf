/*
 * Answers queries on a parsed profile's channels. Each accessor first finds one channel, either by
 * output type (the first channel of that type in the rate's list) or by position in that list.
 * fieldOr then returns that channel's field, or the accessor's own fallback. Channels are owned
 * through unique_ptr inside configsBySampleRate, so the lookups hand out raw pointers that live as
 * long as the profile, while getConfigsForSamplerate returns value copies.
 */
#include "SoundId/Profile.h"

namespace Sonarworks
{
namespace
{
/** The field of a found channel, or the accessor's "not found" value. */
template <typename T>
T fieldOr (const Profile::ChannelConfig* channel, T Profile::ChannelConfig::*field, const T& notFound)
{
    return channel != nullptr ? channel->*field : notFound;
}
} // namespace

Profile::Profile() = default;
Profile::~Profile() = default;

bool Profile::hasConfigurationForSampleRate (int rate) const
{
    return configsBySampleRate.find (rate) != configsBySampleRate.end();
}

std::vector<Profile::ChannelConfig> Profile::getConfigsForSamplerate (int rate) const
{
    std::vector<ChannelConfig> copies;
    const auto found = configsBySampleRate.find (rate);

    if (found != configsBySampleRate.end())
        for (const auto& channel : found->second)
            copies.push_back (*channel);

    return copies;
}

int Profile::getSampleRateFromId (int id) const
{
    const auto found = sampleRateById.find (id);
    return found != sampleRateById.end() ? found->second : -1;
}

const Profile::ChannelConfig* Profile::findByType (int type, int rate) const
{
    const auto found = configsBySampleRate.find (rate);

    if (found != configsBySampleRate.end())
        for (const auto& channel : found->second)
            if (channel->type == type)
                return channel.get();

    return nullptr;
}

const Profile::ChannelConfig* Profile::findByPosition (int position, int rate) const
{
    const auto found = configsBySampleRate.find (rate);

    // Negative positions are rejected before the cast, which would otherwise turn -1 into a huge
    // size_t; with two channels, positions 0 and 1 are found and 2 gives nullptr.
    if (found == configsBySampleRate.end() || position < 0 || (size_t) position >= found->second.size())
        return nullptr;

    return found->second[(size_t) position].get();
}

double Profile::getBalanceGainForType (int type, int rate) const
{
    return fieldOr (findByType (type, rate), &ChannelConfig::balanceGain, -128.0);
}

double Profile::getDelayForType (int type, int rate) const
{
    return fieldOr (findByType (type, rate), &ChannelConfig::delay, 0.0);
}

std::vector<Profile::Section> Profile::getCoefficientsForType (int type, int rate) const
{
    // T is deduced from the member pointer alone, because a braced {} argument takes no part in
    // deduction, so {} becomes an empty vector of sections.
    return fieldOr (findByType (type, rate), &ChannelConfig::coefficients, {});
}

std::vector<Profile::ParametricParameters> Profile::getParametricParametersForType (int type) const
{
    return fieldOr (findByType (type, parametricSampleRate), &ChannelConfig::parametricParameters, {});
}

double Profile::getBalanceGainForChannel (int position, int rate) const
{
    return fieldOr (findByPosition (position, rate), &ChannelConfig::balanceGain, -1.0);
}

double Profile::getDelayForChannel (int position, int rate) const
{
    return fieldOr (findByPosition (position, rate), &ChannelConfig::delay, -1.0);
}

float Profile::getPostGainForChannel (int position, int rate) const
{
    // T is deduced from both the member pointer and the fallback, so the fallback must be a float
    // literal; -1.0 would conflict with float.
    return fieldOr (findByPosition (position, rate), &ChannelConfig::postGain, -1.0f);
}

float Profile::getPreGainForChannel (int position, int rate) const
{
    return fieldOr (findByPosition (position, rate), &ChannelConfig::preGain, -1.0f);
}

int Profile::getTypeForChannel (int position, int rate) const
{
    // A channel whose type name was not recognised also stores -1, so this result does not tell a
    // missing position from an unknown type.
    return fieldOr (findByPosition (position, rate), &ChannelConfig::type, -1);
}

std::vector<Profile::Section> Profile::getCoefficientsForChannel (int position, int rate) const
{
    return fieldOr (findByPosition (position, rate), &ChannelConfig::coefficients, {});
}

std::vector<Profile::ParametricParameters> Profile::getParametricParametersForChannel (int position) const
{
    return fieldOr (findByPosition (position, parametricSampleRate), &ChannelConfig::parametricParameters, {});
}
} // namespace Sonarworks
