#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A band of centred text, up to three lines, with an optional icon left or right of the text. */
class BannerComponent : public juce::Component
{
public:
    enum ICON_POSITION
    {
        LEFT = 0,
        RIGHT = 1
    };

    BannerComponent();
    ~BannerComponent() override;

    BannerComponent& withText (const juce::String&);
    BannerComponent& withTextColour (const juce::Colour&);
    BannerComponent& withBackgroundColour (const juce::Colour&);

    /** Stores a copy of the drawable and its position; null changes nothing. */
    void setIcon (const juce::Drawable*, ICON_POSITION);

    void paint (juce::Graphics&) override;

private:
    juce::String text;
    std::unique_ptr<juce::Drawable> icon;
    ICON_POSITION iconPosition = LEFT;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BannerComponent)
};
