/*
 * Implements feature-unit control access. Presence bits come from the descriptor's per-channel
 * bmaControls words. Each typed getter or setter turns a 0-based index into a UAC2 channel and
 * sends one CUR request with that control's selector, leaving value encoding and transport to the
 * inherited request helpers.
 */
#include "uac/UacFeatureUnit.h"

#include "uac/DecibelCodec.h"

namespace UacLib
{
namespace
{
constexpr char muteSelector = 1;
constexpr char volumeSelector = 2;
constexpr char inputGainSelector = 11;
constexpr char phaseInverterSelector = 13;

char channelOf (char index)
{
    // Going through unsigned char makes index 0 channel 1 and index 254 channel 255, while index
    // 255 wraps to channel 0, the master channel.
    return (char) ((unsigned char) index + 1);
}
} // namespace

uint32_t UacFeatureUnit::channelControls (unsigned char index) const
{
    // bmaControls(i + 1) sits at 9 + 4i, and the descriptor must still hold iFeature after it.
    const auto offset = 9u + 4u * index;
    // For index 0 the word is bytes 9 to 12, so the descriptor needs at least 14 bytes. A shorter
    // one yields 0, so no present or writable bit is set for that channel.
    return getLength() > offset + 4 ? dwordAt (offset) : 0;
}

bool UacFeatureUnit::getChannelControlIsPresent (unsigned char index, Control control) const
{
    return (shiftBMDataToControl (channelControls (index), control) & 1) != 0;
}

bool UacFeatureUnit::getChannelControlIsWritable (unsigned char index, Control control) const
{
    return (shiftBMDataToControl (channelControls (index), control) & 2) != 0;
}

ReturnStatus UacFeatureUnit::setMute (char index, bool mute)
{
    return sendSetCurRequest (muteSelector, channelOf (index), mute);
}

ReturnStatus UacFeatureUnit::getMute (char index, bool& mute)
{
    return sendGetCurRequest (muteSelector, channelOf (index), mute);
}

ReturnStatus UacFeatureUnit::setVolume (char index, double dB)
{
    return sendSetCurRequest (volumeSelector, channelOf (index), dB);
}

ReturnStatus UacFeatureUnit::getVolume (char index, double& dB)
{
    return sendGetCurRequest (volumeSelector, channelOf (index), dB);
}

ReturnStatus UacFeatureUnit::setInputGain (char index, double dB)
{
    return sendSetCurRequest (inputGainSelector, channelOf (index), dB);
}

ReturnStatus UacFeatureUnit::getInputGain (char index, double& dB)
{
    return sendGetCurRequest (inputGainSelector, channelOf (index), dB);
}

ReturnStatus UacFeatureUnit::setPhaseInverter (char index, bool inverted)
{
    return sendSetCurRequest (phaseInverterSelector, channelOf (index), inverted);
}

ReturnStatus UacFeatureUnit::getPhaseInverter (char index, bool& inverted)
{
    return sendGetCurRequest (phaseInverterSelector, channelOf (index), inverted);
}

ReturnStatus UacFeatureUnit::getVolumeRange (VolumeRange& range)
{
    unsigned char reply[128]{};
    // Channel 0 asks for the master channel's range. The reply starts with a 2-byte sub-range
    // count, so the first sub-range's minimum, maximum and resolution follow at bytes 2, 4 and 6.
    const auto result = sendGetRequest (RANGE, volumeSelector, 0, reply, sizeof (reply));

    if (result != ReturnStatus::success)
        return result;

    range.minimum = DecibelCodec::fromBytes (reply + 2);
    range.maximum = DecibelCodec::fromBytes (reply + 4);
    range.resolution = DecibelCodec::fromBytes (reply + 6);
    return result;
}
} // namespace UacLib
