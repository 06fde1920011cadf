#pragma once

#include "ChannelStripComponentBuilder.h"

#include <memory>
#include <vector>

/** Builds the channel strips of one mixer pair from the device tree. */
class ChannelStripDirector
{
public:
    /** One stereo strip while the pair's "StereoLink" is on, else one mono strip per `Channel`. */
    static std::vector<std::unique_ptr<ChannelStripComponentBuilder>>
    makeChannelStrip (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService>, int mixIndex);

    static std::unique_ptr<ChannelStripComponentBuilder>
    makeStereoChannelStrip (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService>, int mixIndex);

    static std::unique_ptr<ChannelStripComponentBuilder>
    makeMonoChannelStrip (juce::ValueTree& channel, std::shared_ptr<shared::ValueModelService>, int mixIndex);
};
