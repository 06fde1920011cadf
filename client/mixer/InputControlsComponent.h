#pragma once

#include "values/ValueModelService.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"

#include <memory>

/** The input controls of one analogue input channel in a mixer strip: phantom power, instrument
    select and the gain knob with its label. Each control exists only when the channel has its
    parameter; edits are written into the parameter nodes without undo. Message thread. */
class InputControlsComponent : public juce::Component
{
public:
    InputControlsComponent (juce::ValueTree& inputChannel, std::shared_ptr<shared::ValueModelService> service);
    ~InputControlsComponent() override;

    /** Puts the prefix before the titles of the controls that exist ("Left " makes "Left Gain"). */
    void setTitlePrefix (juce::String prefix);

    void lookAndFeelChanged() override;
    void resized() override;

    ParameterSlider* getGainKnob() const noexcept { return gainKnob.get(); }
    ParameterTextButton* getPhantomPowerButton() const noexcept { return phantomPowerButton.get(); }
    ParameterTextButton* getInstrumentButton() const noexcept { return instrumentButton.get(); }
    const juce::Label& getGainLabel() const noexcept { return gainLabel; }

private:
    std::unique_ptr<ParameterTextButton> makeButton (juce::ValueTree& channel, const juce::String& parameterName,
                                                     const juce::String& text, const juce::String& title,
                                                     const std::shared_ptr<shared::ValueModelService>& service);

    std::unique_ptr<ParameterSlider> gainKnob;
    std::unique_ptr<ParameterTextButton> phantomPowerButton;
    std::unique_ptr<ParameterTextButton> instrumentButton;
    juce::Label gainLabel{{}, {}};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputControlsComponent)
};
