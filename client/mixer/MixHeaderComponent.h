#pragma once

#include "values/ValueModelService.h"
#include "widgets/ParameterTextButton.h"

/** The collapsed face of one mix in the mix list: its name and, when the mix has one, its mute
    button. A click on the name counts as a click on the header. Message thread. */
class MixHeaderComponent : public juce::Component
{
public:
    MixHeaderComponent (juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> service);
    ~MixHeaderComponent() override;

    int getIndex() const noexcept { return index; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    ParameterTextButton& getMuteButton() noexcept { return muteButton; }

private:
    int index = 0;
    juce::Label nameLabel{"Cue Label"};
    ParameterTextButton muteButton{"M"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixHeaderComponent)
};
