#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tells a screen reader whether a face of a concertina panel is the expanded one: a group that
    is expandable, and expanded or collapsed. */
class TabAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    TabAccessibilityHandler (juce::Component& face, bool expanded);

    juce::AccessibleState getCurrentState() const override;

private:
    bool expanded;
};
