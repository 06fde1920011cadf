#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The drawing of everything the service shows (its alerts and message boxes): pill-shaped
    buttons, alert boxes that draw a VexaAlertWindow's own text layout, and the service's fonts,
    the default sans-serif typeface ("Open Sans") in the styles "Regular", "SemiBold", "Bold" and
    "Light". The two themes only set colours. */
class VexLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VexLookAndFeel();
    ~VexLookAndFeel() override;

    /** The default sans-serif typeface at `height` in one of the service's style names, mapped
        onto the installed face's name (the toolkit matches style names exactly). */
    static juce::Font getFont (float height, const juce::String& style);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexLookAndFeel)
};
