#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label whose text sits on a rounded backing of the label's background colour, only as large
    as the text: for short state texts whose colour carries their meaning and must stay as it is,
    while the backing gives it the contrast that the page beneath cannot. */
class BadgeLabel : public juce::Label
{
public:
    BadgeLabel (const juce::String& name, const juce::String& text);
    ~BadgeLabel() override;

    /** Where the backing is drawn, in the label's coordinates. */
    juce::Rectangle<int> getBadgeArea();

    void paint (juce::Graphics&) override;

    static constexpr int padding = 6;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BadgeLabel)
};
