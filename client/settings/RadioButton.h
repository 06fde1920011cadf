#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A round radio button drawn in the combo-box colours of the look-and-feel: a ring, and a dot in
    its middle while the button is on; everything at half alpha while disabled. */
class RadioButton : public juce::Button
{
public:
    explicit RadioButton (const juce::String& name);
    ~RadioButton() override;

protected:
    void paintButton (juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioButton)
};
