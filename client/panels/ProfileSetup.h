#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterLabel.h"
#include "widgets/ParameterSlider.h"
#include "widgets/SliderLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The profile page of the setup panel: the current speaker profile's name in a white band and,
    on devices whose Profiles tree has a "Trim", the profile's trim knob, which writes without
    undo. It follows the device's current profile. Message thread only. */
class ProfileSetup : public juce::Component
{
public:
    ProfileSetup();
    ~ProfileSetup() override;

    /** Binds the page to the device's Profiles tree (none: every lookup fails). */
    void setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service);

    /** Binds the trim knob and the name of the profile with that index. A control whose node is
        missing is unbound, so that it shows nothing of the profile before. */
    void update (int profileIndex);

    /** Shades the trim knob's caption for the theme's background. */
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    ParameterLabel& getNameLabel() noexcept { return nameLabel; }
    ParameterSlider& getTrimKnob() noexcept { return trimKnob; }
    SliderLabel& getTrimLabel() noexcept { return trimLabel; }

private:
    ParameterLabel nameLabel{false};
    ParameterSlider trimKnob;
    SliderLabel trimLabel{"ProfileTrim", "SPEAKER PROFILE\nTRIM"};
    juce::ValueTree profiles;
    std::shared_ptr<shared::ValueModelService> service;
    std::unique_ptr<shared::PropertyListener> currentProfileListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileSetup)
};
