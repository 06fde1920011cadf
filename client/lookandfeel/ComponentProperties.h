#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Reads the drawing properties that widgets set on themselves. A missing property, or one whose
    value does not make a finite number, reads as the given default. */
namespace ComponentProperties
{
int readInt (const juce::Component& component, const juce::Identifier& name, int defaultValue);
float readFloat (const juce::Component& component, const juce::Identifier& name, float defaultValue);
bool readBool (const juce::Component& component, const juce::Identifier& name, bool defaultValue);
juce::String readString (const juce::Component& component, const juce::Identifier& name);
} // namespace ComponentProperties
