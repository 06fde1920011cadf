#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Clears the callbacks of a JUCE widget (its change, drag, click and text callbacks), for the
    destructor of a class derived from it to call first. The JUCE base outlives the derived
    widget's own parts and may still call them while it goes: juce::Slider ends a drag in
    progress inside its destructor and calls onDragEnd, whose closure would reach the derived
    slider and its timer, both gone by then. Message thread. */
namespace OwnCallbacks
{
void clear (juce::Slider&);
void clear (juce::Button&);
void clear (juce::ComboBox&);
void clear (juce::Label&);
void clear (juce::TextEditor&);
} // namespace OwnCallbacks
