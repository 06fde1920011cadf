#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Presents a slider to screen readers as a ranged value whose text carries the unit. */
class SliderAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    /** The slider's value, its text followed by the slider's suffix, and its range. */
    class AccessibilityRangedSuffixValueInterface : public juce::AccessibilityValueInterface
    {
    public:
        explicit AccessibilityRangedSuffixValueInterface (juce::Slider&);

        bool isReadOnly() const override;
        double getCurrentValue() const override;
        juce::String getCurrentValueAsString() const override;
        void setValue (double) override;
        void setValueAsString (const juce::String&) override;
        AccessibleValueRange getRange() const override;

    private:
        juce::Slider& slider;
    };

    explicit SliderAccessibilityHandler (juce::Slider&);
};
