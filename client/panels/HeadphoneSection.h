#pragma once

#include "values/ValueModelService.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One headphone output's row of the master section: its name, volume knob and mute button.
    The knob writes without undo and, on a headphone output, follows the headphone taper. */
class HeadphoneSection : public juce::Component
{
public:
    HeadphoneSection (juce::ValueTree& channel, std::shared_ptr<shared::ValueModelService> service);
    ~HeadphoneSection() override;

    /** Binds the row to a child of Outputs; a control whose param is missing is left unbound and
        disabled. */
    void setModel (juce::ValueTree& channel, std::shared_ptr<shared::ValueModelService> service);

    void resized() override;

    ParameterTextButton& getMuteButton() { return muteButton; }
    ParameterSlider& getVolumeKnob() { return volumeKnob; }
    juce::Label& getNameLabel() { return channelNameLabel; }

private:
    ParameterTextButton muteButton{"M"};
    ParameterSlider volumeKnob;
    juce::Label channelNameLabel{"VolumeKnobLabel"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadphoneSection)
};
