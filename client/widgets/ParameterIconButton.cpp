/*
 * Adds an SVG icon to a parameter toggle button. The icon's colour follows the button's on and off
 * text colours and is halved in alpha while the button is disabled. iconColour records the colour
 * the drawing holds now, so that each recolour replaces exactly that colour. Toggle, enablement
 * and colour changes all recolour the icon, and paint draws it over the base button.
 */
#include "ParameterIconButton.h"

#include "SvgDrawable.h"
#include "lookandfeel/VexLookAndFeel.h"

ParameterIconButton::ParameterIconButton (const juce::String& name)
    : ParameterTextButton (name)
{
    // No icon exists yet, so recolourIcon() returns at once; reading the colours here prepares
    // them for the first setIcon().
    readColours();
    recolourIcon();
}

ParameterIconButton::ParameterIconButton (const juce::ValueTree& param,
                                          std::shared_ptr<shared::ValueModelService> service, const juce::String& name)
    : ParameterIconButton (name)
{
    setParameter (param, std::move (service), {}, {});
}

ParameterIconButton::~ParameterIconButton() = default;

void ParameterIconButton::setIcon (const juce::String& svgText, const juce::Colour& colour, float scale)
{
    setIcon (SvgDrawable::parse (svgText), colour, scale);
}

void ParameterIconButton::setIcon (std::unique_ptr<juce::Drawable> drawable, const juce::Colour& colour, float scale)
{
    if (drawable == nullptr)
        return;

    icon = std::move (drawable);
    iconScale = scale;
    iconColour = colour;
    getProperties().set ("hasIcon", true);
    recolourIcon();
    repaint();
}

void ParameterIconButton::readColours()
{
    onColour = findColour (juce::TextButton::textColourOnId);
    offColour = findColour (juce::TextButton::textColourOffId);
}

void ParameterIconButton::recolourIcon()
{
    if (icon == nullptr)
        return;

    auto colour = getToggleState() ? onColour : offColour;

    if (!isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    // replaceColour reports whether it found the old colour. iconColour advances only then, so a
    // drawing that never held iconColour stays untouched. Example: a white icon, off and enabled
    // with a grey off colour, becomes grey; once disabled, grey becomes grey at half alpha.
    if (icon->replaceColour (iconColour, colour))
        iconColour = colour;
}

void ParameterIconButton::buttonStateChanged()
{
    // The icon is recoloured before the base button reacts to the new state.
    recolourIcon();
    ParameterTextButton::buttonStateChanged();
}

void ParameterIconButton::enablementChanged()
{
    recolourIcon();
    ParameterTextButton::enablementChanged();
}

void ParameterIconButton::colourChanged()
{
    // The base handles the change first; then the new text colours are read and applied to the
    // icon.
    ParameterTextButton::colourChanged();
    readColours();
    recolourIcon();
}

juce::Rectangle<float> ParameterIconButton::getIconArea()
{
    if (getButtonText().isNotEmpty())
    {
        // A placement beside the text is only available from VexLookAndFeel; any other default
        // look and feel falls through to the centred square.
        if (auto* vex = dynamic_cast<VexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        {
            const auto textBounds = vex->getButtonTextBounds (*this).toFloat();
            const auto side = textBounds.getHeight() * iconScale;
            // For example, text bounds 20 px high with scale 0.65 give a 13 px square, 5 px right
            // of the text, centred on its middle.
            return {textBounds.getRight() + 5.0f, textBounds.getCentreY() - side / 2.0f, side, side};
        }
    }

    // A 100×40 button gives a 37×14.8 area centred in the button; the drawing keeps its
    // proportions inside it.
    return getLocalBounds().toFloat().withSizeKeepingCentre (getWidth() * 0.37f, getHeight() * 0.37f);
}

void ParameterIconButton::paint (juce::Graphics& g)
{
    ParameterTextButton::paint (g);

    if (icon == nullptr)
        return;

    // Pressed dims the icon more than hover does, and the pressed check comes first.
    const auto opacity = isDown() ? 0.8f : (isOver() ? 0.9f : 1.0f);
    icon->drawWithin (g, getIconArea(), juce::RectanglePlacement::centred, opacity);
}
