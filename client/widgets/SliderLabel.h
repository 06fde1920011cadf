#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The caption of a knob. Attached above its knob (attachToComponent (knob, false)), it follows
    every move and resize of the knob: its text height is 12 % of the knob's height, kept within 8
    to 26 pixels, it is as wide as the knob and its top-left corner sits 10 pixels above the
    knob's. */
class SliderLabel : public juce::Label
{
public:
    /** A label with no border, so that the whole of its height carries the text. */
    SliderLabel (const juce::String& name, const juce::String& text);

    /** The text height for a knob of that height. */
    static float getTextHeightForKnob (int knobHeight);

protected:
    void componentMovedOrResized (juce::Component& knob, bool wasMoved, bool wasResized) override;
};
