#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The drawing of everything the service shows (its alerts and message boxes): pill-shaped
    buttons, alert boxes that draw a VexaAlertWindow's own text layout, scrollbars, text editors
    in alerts, popup menus, combo boxes, labels, group boxes and tabs, and the service's fonts,
    the default sans-serif typeface ("Open Sans") in the styles "Regular", "SemiBold", "Bold" and
    "Light". The two themes only set colours. */
class VexLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The colour id of the outline of a style-1 button and of a group box, read on the
        component. */
    static constexpr int buttonOutlineColourId = 0x2000000;

    VexLookAndFeel();
    ~VexLookAndFeel() override;

    /** The default sans-serif typeface at `height` in one of the service's style names, mapped
        onto the installed face's name (the toolkit matches style names exactly). */
    static juce::Font getFont (float height, const juce::String& style);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    /** Fills `layout` with the tab's trimmed caption, centred across `length`, in a bold font
        sized from `depth` and underlined while the tab has keyboard focus. */
    void vexCreateTabTextLayout (const juce::TabBarButton& button, float length, float depth, juce::Colour colour,
                                 juce::TextLayout& layout);

private:
    juce::GlyphArrangement buttonGlyphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexLookAndFeel)
};
