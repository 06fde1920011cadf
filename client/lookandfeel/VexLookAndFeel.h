#pragma once

#include "CachedComponentsManager.h"
#include "VexPalette.h"
#include "VexStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The client's single drawing class. The two themes derive from it and differ only in their
    colour tables. Widgets choose drawing variants through component properties ("style",
    "outline", "hasIcon", "kerning", "fontHeight", "mode", "minLabel", "maxLabel", "unitsLabel")
    that are read at every paint. */
class RoomOutputButton;

class VexLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The value label of a slider: passes mouse events on to its slider and stays invisible to
        screen readers. */
    class SliderLabelCompMouseEventPassThrough : public juce::Label
    {
    public:
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    VexLookAndFeel();
    ~VexLookAndFeel() override;

    // Scroll bars, menus, combo boxes, alerts, editors and tabs.
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;

    // Fonts and buttons.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    juce::Path getTickShape (float height) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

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
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    // Labels.
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;

    // Tabs.
    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    /** 0 for the dark theme, 1 for the light one. */
    virtual VEX::ThemeId getThemeId() = 0;

    /** A vertical fader: its cached dB scale, its track and its thumb. */
    void drawVerticalSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                             float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&);

    /** The rectangle in which drawButtonText fits a button's text. */
    juce::Rectangle<int> getButtonTextBounds (juce::TextButton&);

    /** The caption of a tab: bold, centred, underlined while the tab has the keyboard focus, and
        small enough for its longest word to fit the tab's length less a margin at each end. */
    void vexCreateTabTextLayout (const juce::TabBarButton&, float length, float depth, juce::Colour, juce::TextLayout&);

    /** The room left free at each end of a tab's caption. */
    static constexpr float tabCaptionMargin = 4.0f;

    /** Renders cached images at the display's scale from now on. */
    void setScaling (float scale);

    /** Draws a room output button (style 6): its disc, ring and halo by its state code. */
    void drawRoomOutputButton (juce::Graphics&, RoomOutputButton&, juce::Colour colour, float contrast);

    /** Draws the cached listening-position icon. */
    void drawIcon (juce::Graphics&, juce::Rectangle<float> bounds, VEX::IconStyle);

    CachedComponentsManager& getCachedComponentsManager() { return cachedComponents; }

private:
    juce::GlyphArrangement glyphs;
    CachedComponentsManager cachedComponents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexLookAndFeel)
};
