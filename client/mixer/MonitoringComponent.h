#pragma once

#include "values/ValueModelService.h"
#include "widgets/ExtendedDrawableButton.h"
#include "widgets/ParameterIconButton.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"

#include <functional>
#include <memory>

/** The right-hand column of the mixer window: the MIC, OPT and DAW eyes that show or hide groups
    of mixer inputs, the product logo, the "SPEAKER VOLUME" knob of the master output and its
    mute, dim, polarity and mono buttons. The knob and the buttons are bound to `param` nodes and
    write without undo; the eyes only tell the mixer. Message thread. */
class MonitoringComponent : public juce::Component
{
public:
    MonitoringComponent();
    MonitoringComponent (const juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> service);
    ~MonitoringComponent() override;

    /** Binds the knob, M and DIM to "Vol", "Mute" and "Dim" of the first `Channel` of `outputs`.
        A control whose node is missing is unbound and disabled. */
    void setOutputs (const juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> service);

    /** Binds polarity and mono to "plrty" and "mono" of `masterInput`; missing ones are unbound
        and disabled. */
    void setMasterInput (const juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> service);

    /** Called after every click on an eye with its input group and whether it now shows. */
    std::function<void (int groupIndex, bool visible)> onGroupVisibilityChanged;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The inner height at which every row has its full size. */
    static constexpr int fullInnerHeight = 559;

    ParameterSlider& getSpeakerVolume() noexcept { return speakerVolume; }
    ExtendedDrawableButton& getMicEye() noexcept { return *micEye; }
    ExtendedDrawableButton& getOptEye() noexcept { return *optEye; }
    ExtendedDrawableButton& getDawEye() noexcept { return *dawEye; }
    ParameterTextButton& getMuteButton() noexcept { return muteButton; }
    ParameterTextButton& getDimButton() noexcept { return dimButton; }
    ParameterIconButton& getPolarityButton() noexcept { return polarityButton; }
    ParameterIconButton& getMonoButton() noexcept { return monoButton; }
    const juce::Label& getVolumeLabel() const noexcept { return volumeLabel; }
    juce::Colour getLogoColour() const noexcept { return logoColour; }
    juce::Rectangle<float> getLogoArea() const noexcept { return logoArea; }

private:
    void setUpEye (ExtendedDrawableButton& eye, const juce::String& title, int groupIndex);
    void setUpButton (juce::TextButton& button, const juce::String& title);
    void setUpLabel (juce::Label& label, float kerning, juce::Justification justification);
    void applyButtonColours (juce::TextButton& button);

    ParameterSlider speakerVolume;
    std::unique_ptr<ExtendedDrawableButton> micEye, optEye, dawEye;
    ParameterTextButton muteButton{"M"};
    ParameterTextButton dimButton{"DIM"};
    ParameterIconButton polarityButton{{}};
    ParameterIconButton monoButton{{}};
    juce::Label micLabel{"Mic Label", "MIC"};
    juce::Label optLabel{"Optical Label", "OPT"};
    juce::Label dawLabel{"Daw Label", "DAW"};
    juce::Label volumeLabel{"Volume Label", "SPEAKER VOLUME"};
    std::unique_ptr<juce::Drawable> logo;
    juce::Colour logoColour{0xFFFFFFFF};
    juce::Rectangle<float> logoArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitoringComponent)
};
