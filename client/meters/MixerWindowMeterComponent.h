#pragma once

#include "BaseMeterComponent.h"

/** The meter of the mixer window's channel strips and mix masters: the numeric value on top, the
    bar below. Not opaque, and buffered to an image. */
class MixerWindowMeterComponent : public BaseMeterComponent
{
public:
    /** The third argument does not change the meter. */
    MixerWindowMeterComponent (shared::MeterDescription description, int index, bool);
    ~MixerWindowMeterComponent() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Ballistics, then the value text on the first frame and every 12th. */
    void update() override;

    const juce::Label& getValueLabel() const noexcept { return valueLabel; }

private:
    void litHeightChanged() override;

    juce::Label valueLabel{"MeterValue"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerWindowMeterComponent)
};
