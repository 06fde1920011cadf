#pragma once

#include "ParameterTextButton.h"

/** A parameter toggle that draws an SVG icon, recoloured to the button's on or off text colour
    (at half alpha while disabled), beside its text or centred when it has none. */
class ParameterIconButton : public ParameterTextButton
{
public:
    explicit ParameterIconButton (const juce::String& name);
    ParameterIconButton (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>,
                         const juce::String& name);
    ~ParameterIconButton() override;

    /** Parses the SVG text; the colour is the one the drawing uses, the scale the icon height
        relative to the text height. Text that is no SVG keeps the old icon. */
    void setIcon (const juce::String& svgText, const juce::Colour&, float scale);
    void setIcon (std::unique_ptr<juce::Drawable>, const juce::Colour&, float scale);

    juce::Drawable* getIcon() const { return icon.get(); }

    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void colourChanged() override;
    void buttonStateChanged() override;

private:
    void readColours();
    void recolourIcon();
    juce::Rectangle<float> getIconArea();

    std::unique_ptr<juce::Drawable> icon;
    float iconScale = 0.65f;
    juce::Colour onColour, offColour, iconColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterIconButton)
};
