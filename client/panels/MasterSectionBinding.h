#pragma once

#include "values/ValueModelService.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the master section and its headphone rows share: finding their nodes, binding a control
    so that it never keeps a binding to a node the device no longer has, and their look. */
namespace MasterSectionBinding
{
/** The first child of Outputs whose "index" is 0, or an invalid tree. */
juce::ValueTree findMasterOutput (const juce::ValueTree& outputs);

/** True for a child of Outputs whose "outputType" reads as 1. */
bool isHeadphoneOutput (const juce::ValueTree& channel);

/** Binds the knob, without undo, to the `param` of that name below `parent`; when there is none
    it is bound to nothing and disabled. Returns the node (invalid when missing). */
juce::ValueTree bindKnob (ParameterSlider& knob, juce::ValueTree& parent, const juce::String& name,
                          std::shared_ptr<shared::ValueModelService> service);

/** As bindKnob, for a button with the same on and off text (empty: none). */
juce::ValueTree bindButton (ParameterTextButton& button, juce::ValueTree& parent, const juce::String& name,
                            std::shared_ptr<shared::ValueModelService> service, const juce::String& text);

/** The knob style of the section: gradient drawing, white thumb. */
void styleKnob (ParameterSlider& knob);

/** The captions' font: plain, typeface style "SemiBold". */
juce::Font captionFont (float height, float kerning);
} // namespace MasterSectionBinding
