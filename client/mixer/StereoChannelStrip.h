#pragma once

#include "ChannelStripComponentBuilder.h"

/** The strip of a linked pair: a pan per channel, a left and a right meter, two input positions. */
class StereoChannelStrip : public ChannelStripComponentBuilder
{
public:
    StereoChannelStrip();
    ~StereoChannelStrip() override;

    void resized() override;
    /** One pan for every `Channel` of the pair that has one, titled "Left Pan" and "Right Pan". */
    void setPan (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService>) override;
    void setMeters() override;
    int getNumSlots() const override { return 2; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoChannelStrip)
};
