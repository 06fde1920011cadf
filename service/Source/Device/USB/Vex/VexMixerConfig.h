#pragma once

#include "Device/USB/Vex/MixerModel.h"

/** The flagship's mixer layout: three stereo mixes and twelve input pairs (the microphones, eight
    optical pairs and three computer playback pairs). */
class VexMixerConfig : public MixerModel::Config
{
public:
    VexMixerConfig();

    const std::vector<StereoOutputInfo>& getStereoOutputChannelInfo() const override { return stereoOutputs; }
    const std::vector<StereoInputChannelInfo>& getStereoInputChannelInfo() const override { return stereoInputs; }

private:
    std::vector<StereoOutputInfo> stereoOutputs;
    std::vector<StereoInputChannelInfo> stereoInputs;
};
