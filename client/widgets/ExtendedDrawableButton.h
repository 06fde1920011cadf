#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A drawable button whose SVG icon is recoloured per state: in the one-colour form the icon
    and a 70 % over image; in the four-colour form two colours each for off and on, with 70 %
    over images. */
class ExtendedDrawableButton : public juce::DrawableButton
{
public:
    /** One-colour form; the colour is the one the SVG is drawn in. */
    ExtendedDrawableButton (const juce::String& name, juce::DrawableButton::ButtonStyle, const juce::String& svgText,
                            const juce::Colour& colour, juce::StringRef tooltip);

    /** Four-colour form; normal and normalSecond are the SVG's own two colours. */
    ExtendedDrawableButton (const juce::String& name, juce::DrawableButton::ButtonStyle, const juce::String& svgText,
                            const juce::Colour& normal, const juce::Colour& normalSecond, const juce::Colour& on,
                            const juce::Colour& onSecond);
    ~ExtendedDrawableButton() override;

    /** Recolours the one-colour icon from its current colour. */
    void setIconColours (const juce::Colour&);

    /** Recolours the four-colour icon from its current colours. */
    void setIconColours (const juce::Colour& normal, const juce::Colour& normalSecond, const juce::Colour& on,
                         const juce::Colour& onSecond);

    /** Called on every click with its modifier keys. */
    std::function<bool (const juce::ModifierKeys&)> clickCallback;

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys&) override;

private:
    void makeBackgroundTransparent();

    juce::Colour normalColour, normalSecondColour, onImageColour, onImageSecondColour;
    std::unique_ptr<juce::Drawable> normalImage, onImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtendedDrawableButton)
};
