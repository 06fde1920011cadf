#pragma once

#include "HeadphoneSection.h"
#include "lookandfeel/VexStyles.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterIconButton.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The master section of the main window: the speaker volume knob of the master output with its
    mute and dim buttons, the mono and polarity switches of the DSP input, and one row per
    headphone output. The speaker volume writes without undo. */
class MasterPanel : public juce::GroupComponent
{
public:
    MasterPanel();
    ~MasterPanel() override;

    /** Called on every device update with State > Outputs and State > RoomCorrection > MasterInput.
        A control whose param is missing in this update is unbound and disabled, so that it never
        writes into an earlier device's tree. */
    void setModel (const juce::ValueTree& outputs, const juce::ValueTree& masterInput,
                   std::shared_ptr<shared::ValueModelService> service);

    /** Sets the button's "style" and applies the master colour scheme. */
    static void setupButtonStyle (juce::TextButton& button, VEX::ButtonStyle style);

    /** The master section's button colours for the current theme (the default look-and-feel). */
    static void updateButtonsColourScheme (juce::TextButton& button);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    ParameterSlider& getSpeakerVolume() { return speakerVolume; }
    ParameterTextButton& getMuteButton() { return muteButton; }
    ParameterTextButton& getDimButton() { return dimButton; }
    ParameterIconButton& getMonoButton() { return monoButton; }
    ParameterIconButton& getPolarityButton() { return polarityButton; }
    juce::Label& getSpeakerLabel() { return speakerLabel; }
    juce::Label& getHeadphoneLabel() { return headphoneLabel; }
    const std::vector<std::unique_ptr<HeadphoneSection>>& getHeadphones() const { return headphones; }
    float getSeparatorX() const { return separatorX; }

private:
    float separatorX = 0.0f;
    ParameterSlider speakerVolume;
    juce::Label speakerLabel{"VolumeKnobLabel", "SPEAKER VOLUME"};
    juce::Label headphoneLabel{"HeadphonesKnobLabel", "HEADPHONE VOLUME"};
    std::vector<std::unique_ptr<HeadphoneSection>> headphones;
    ParameterTextButton muteButton{"M"};
    ParameterTextButton dimButton{"DIM"};
    ParameterIconButton monoButton{{}};
    ParameterIconButton polarityButton{{}};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPanel)
};
