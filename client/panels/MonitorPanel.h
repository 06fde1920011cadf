#pragma once

#include "values/ValueModelService.h"
#include "widgets/ParameterComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "SPEAKER MONITORING" section of the main window: the monitoring source of the DSP router
    ("INPUT SRC") and, on devices that have an output router, its source ("OUTPUT"). */
class MonitorPanel : public juce::GroupComponent
{
public:
    MonitorPanel();
    ~MonitorPanel() override;

    /** Called on every device update with the device's State > Routers tree. */
    void deviceUpdated (const juce::ValueTree& routers, std::shared_ptr<shared::ValueModelService> service);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    ParameterComboBox& getInputSource() { return inputSource; }
    ParameterComboBox& getOutputSource() { return outputSource; }
    juce::Label& getInputSourceLabel() { return inputSourceLabel; }
    juce::Label& getOutputSourceLabel() { return outputSourceLabel; }

private:
    /** The colour of that id, shaded where needed to read on the window's background. */
    juce::Colour captionColour (int colourId) const;

    std::shared_ptr<shared::ValueModelService> service;
    juce::ValueTree routers;
    juce::Label inputSourceLabel{"InputSrcLabel", "INPUT SRC"};
    ParameterComboBox inputSource;
    juce::Label outputSourceLabel{"DspInputSrcLabel", "OUTPUT"};
    ParameterComboBox outputSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitorPanel)
};
