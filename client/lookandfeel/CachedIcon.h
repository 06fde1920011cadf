#pragma once

#include "VexPalette.h"
#include "VexStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The listening-position icon with its "USER" caption, rendered once per size, style and theme at
    the display's scale; the entry moves to wherever it is drawn next. */
class CachedIcon
{
public:
    CachedIcon (juce::Rectangle<float> bounds, VEX::IconStyle style, float scale, VEX::ThemeId theme);

    /** True when this entry was rendered for an icon of this size and style. */
    bool isCompatible (juce::Rectangle<float> bounds, VEX::IconStyle style) const;

    void setKeyPosition (juce::Point<float> position) { keyBounds.setPosition (position); }
    void drawIcon (juce::Graphics& g);

    juce::Rectangle<float> getKeyBounds() const { return keyBounds; }
    VEX::ThemeId getTheme() const { return theme; }
    const juce::Image& getImage() const { return image; }

private:
    juce::Rectangle<float> drawBounds, keyBounds;
    float scale = 1.0f;
    VEX::IconStyle style = VEX::IconStyle::referenceHead;
    VEX::ThemeId theme = VEX::ThemeId::dark;
    juce::Image image;
};
