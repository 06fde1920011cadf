#pragma once

#include "ChannelStripComponentBuilder.h"

/** The strip of one channel of an unlinked pair: one pan, one meter, one input position. */
class MonoChannelStrip : public ChannelStripComponentBuilder
{
public:
    MonoChannelStrip();
    ~MonoChannelStrip() override;

    void resized() override;
    void setPan (juce::ValueTree& panParam, std::shared_ptr<shared::ValueModelService>) override;
    void setMeters() override;
    int getNumSlots() const override { return 1; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoChannelStrip)
};
