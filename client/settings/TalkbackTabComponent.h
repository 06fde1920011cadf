#pragma once

#include "RadioButton.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** A settings page for the talkback input: internal or external talkback (not bound to the
    device) and the input of the internal talkback. The settings panel keeps a slot for it but
    shows no such tab. Message thread only. */
class TalkbackTabComponent : public juce::Component
{
public:
    TalkbackTabComponent();
    ~TalkbackTabComponent() override;

    /** Binds the input combo to the `intTlkBckSrc` param found anywhere in `state`. */
    void setModel (juce::ValueTree state, std::shared_ptr<shared::ValueModelService> service);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Label talkbackLabel{"talkback", "TALKBACK"};
    juce::Label internalLabel{"internal", "INTERNAL"};
    juce::Label externalLabel{"external", "EXTERNAL"};
    juce::Label inputLabel{"input", "INPUT"};
    ParameterComboBox inputCombo;
    std::vector<std::unique_ptr<RadioButton>> sourceButtons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalkbackTabComponent)
};
