#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The face and call log of a panel whose own drawing and controls are not built yet: the shell
    can place, feed and photograph it, and its tests can see each call in the log. */
class PanelPlaceholder
{
public:
    /** Fills the component's bounds with the panel background colour, outlines them in one pixel
        of the outline colour and centres the heading in the label text colour, all from the
        component's look-and-feel. */
    static void paint (juce::Graphics& g, const juce::Component& component, const juce::String& heading);

    /** A tree for a log line: its type, or "invalid". */
    static juce::String describe (const juce::ValueTree& tree);

    /** Writes "<caller> <arguments>" through juce::Logger. */
    static void log (const juce::String& caller, const juce::String& arguments);
};
