#pragma once

#include "uac/UacAudioUnitBase.h"

namespace UacLib
{
/** A UAC2 feature unit: per-channel mute, volume, gain and similar controls over one source.

    The typed operations take a 0-based channel index i and address UAC2 channel i + 1; the
    master channel 0 is reached through the generic requests. */
class UacFeatureUnit : public UacAudioUnitBase
{
public:
    enum Control : unsigned int
    {
        muteControl = 0x03,
        volumeControl = 0x0C,
        bassControl = 0x30,
        midControl = 0xC0,
        trebleControl = 0x300,
        graphicEqualizerControl = 0xC00,
        automaticGainControl = 0x3000,
        delayControl = 0xC000,
        bassBoostControl = 0x30000,
        loudnessControl = 0xC0000,
        inputGainControl = 0x300000,
        inputGainPadControl = 0xC00000,
        phaseInverterControl = 0x3000000,
        underflowControl = 0xC000000,
        overflowControl = 0x30000000
    };

    /** The first sub-range of the volume control, in dB. */
    struct VolumeRange
    {
        double minimum = 0.0;
        double maximum = 0.0;
        double resolution = 0.0;
    };

    using UacAudioUnitBase::UacAudioUnitBase;

    uint8_t getSourceId() const { return byteAt (4); }

    /** The channel count of the source unit; 0 when the model does not know it. */
    uint8_t getNumOutputChannels() const override { return getNumOutputChannelsOfSource (getSourceId()); }

    bool getGlobalControlIsPresent (Control c) const { return (shiftBMDataToControl (dwordAt (5), c) & 1) != 0; }
    bool getGlobalControlIsWritable (Control c) const { return (shiftBMDataToControl (dwordAt (5), c) & 2) != 0; }
    bool getChannelControlIsPresent (unsigned char index, Control) const;
    bool getChannelControlIsWritable (unsigned char index, Control) const;

    ReturnStatus setMute (char index, bool mute);
    ReturnStatus getMute (char index, bool& mute);
    ReturnStatus setVolume (char index, double dB);
    ReturnStatus getVolume (char index, double& dB);
    ReturnStatus setInputGain (char index, double dB);
    ReturnStatus getInputGain (char index, double& dB);
    ReturnStatus setPhaseInverter (char index, bool inverted);
    ReturnStatus getPhaseInverter (char index, bool& inverted);

    /** GET RANGE of the volume control; a failure leaves `range` untouched. */
    ReturnStatus getVolumeRange (VolumeRange& range);

    juce::String getStringDescriptor() const { return {}; }

private:
    uint32_t channelControls (unsigned char index) const;
};
} // namespace UacLib
