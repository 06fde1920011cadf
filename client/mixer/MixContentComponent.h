#pragma once

#include "meters/MeterTimeLineComponent.h"
#include "meters/MixerWindowMeterComponent.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"

/** The expanded face of one mix in the mix list: name and type ("MIX MASTER" for mix 0, else
    "CUE MASTER"), mute, a volume knob, a stereo level meter and the level history. The controls
    exist only when the mix has its own "Mute" and "Vol". Message thread. */
class MixContentComponent : public juce::Component
{
public:
    MixContentComponent (juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> service);
    ~MixContentComponent() override;

    /** Raw levels (0..65535): each meter its own, the history their mean. */
    void setMeterValue (const juce::var& left, const juce::var& right);

    int getIndex() const noexcept { return index; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    MixerWindowMeterComponent& getLeftMeter() noexcept { return leftMeter; }
    MixerWindowMeterComponent& getRightMeter() noexcept { return rightMeter; }
    MeterTimeLineComponent& getHistory() noexcept { return history; }
    const juce::Label& getMixLabel() const noexcept { return mixLabel; }
    const juce::Label& getTypeLabel() const noexcept { return typeLabel; }
    const juce::Label& getVolumeLabel() const noexcept { return volumeLabel; }
    ParameterTextButton& getMuteButton() noexcept { return muteButton; }
    ParameterSlider& getVolumeKnob() noexcept { return volumeKnob; }

private:
    void applyColours();
    void fitVolumeLabel();

    MixerWindowMeterComponent leftMeter{shared::MeterDescription ("Left"), 0, false};
    MixerWindowMeterComponent rightMeter{shared::MeterDescription ("Right"), 0, false};
    MeterTimeLineComponent history;
    int index = 0;
    juce::Label mixLabel{"MIX LABEL"};
    juce::Label typeLabel{"MIX TYPE"};
    juce::Label volumeLabel;
    ParameterTextButton muteButton{"M"};
    ParameterSlider volumeKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixContentComponent)
};
