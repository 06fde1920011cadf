/*
 * Gives a slider a screen-reader handler with the slider role, no actions and one value interface.
 * That interface reads the value, its text and the range from the slider at each call and writes
 * through Slider::setValue.
 */
#include "SliderAccessibilityHandler.h"

SliderAccessibilityHandler::AccessibilityRangedSuffixValueInterface::AccessibilityRangedSuffixValueInterface (
    juce::Slider& sliderToReport)
    : slider (sliderToReport)
{
}

bool SliderAccessibilityHandler::AccessibilityRangedSuffixValueInterface::isReadOnly() const
{
    // The value can be set only while the slider is accessible.
    return !slider.isAccessible();
}

double SliderAccessibilityHandler::AccessibilityRangedSuffixValueInterface::getCurrentValue() const
{
    return slider.getValue();
}

juce::String SliderAccessibilityHandler::AccessibilityRangedSuffixValueInterface::getCurrentValueAsString() const
{
    return slider.getTextFromValue (slider.getValue()) + slider.getTextValueSuffix();
}

void SliderAccessibilityHandler::AccessibilityRangedSuffixValueInterface::setValue (double newValue)
{
    // Asynchronous, so that the value passes the slider's change callback like a user's edit.
    slider.setValue (newValue, juce::sendNotificationAsync);
}

void SliderAccessibilityHandler::AccessibilityRangedSuffixValueInterface::setValueAsString (const juce::String& text)
{
    // Text that is not a number parses as 0 and sets the value 0.
    setValue (text.getDoubleValue());
}

juce::AccessibilityValueInterface::AccessibleValueRange
SliderAccessibilityHandler::AccessibilityRangedSuffixValueInterface::getRange() const
{
    // The slider's interval is reported as the range's step.
    return {{slider.getMinimum(), slider.getMaximum()}, slider.getInterval()};
}

SliderAccessibilityHandler::SliderAccessibilityHandler (juce::Slider& slider)
    : juce::AccessibilityHandler (slider, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
                                  {std::make_unique<AccessibilityRangedSuffixValueInterface> (slider)})
{
}
