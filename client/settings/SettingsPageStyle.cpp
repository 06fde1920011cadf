#include "SettingsPageStyle.h"

#include "lookandfeel/VexPalette.h"

namespace SettingsPageStyle
{
namespace
{
const juce::Identifier wantedColourId{"settingsTextColourId"};
const juce::Identifier wantedColour{"settingsTextColour"};

double luminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

void apply (juce::Label& label)
{
    const auto& properties = label.getProperties();
    juce::Colour wanted;

    if (properties.contains (wantedColourId))
        wanted = label.findColour ((int) properties[wantedColourId]);
    else if (properties.contains (wantedColour))
        wanted = juce::Colour ((juce::uint32) (juce::int64) properties[wantedColour]);
    else
        return;

    label.setColour (juce::Label::textColourId, readableOn (wanted, getPageBackground (label)));
}
} // namespace

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Colour readableOn (juce::Colour wanted, juce::Colour background)
{
    const auto towardsLight = luminance (background) < 0.18;
    auto colour = wanted.withAlpha (1.0f);

    // Small steps keep the shade as close to the wish as the contrast allows; pure white or black
    // is the end of the road.
    for (int step = 0; step < 100 && contrast (colour, background) < minimumContrast; ++step)
        colour = towardsLight ? colour.brighter (0.02f) : colour.darker (0.02f);

    if (contrast (colour, background) < minimumContrast)
        colour = towardsLight ? juce::Colours::white : juce::Colours::black;

    return colour.withAlpha (wanted.getAlpha());
}

juce::Colour getPageBackground (const juce::Component& component)
{
    return component.findColour (VEX::panelBackgroundColourId);
}

void makeTitle (juce::Label& label)
{
    label.getProperties().set ("style", titleStyle);
    label.setAccessible (false);
}

void makeItemLabel (juce::Label& label)
{
    label.getProperties().set ("style", itemLabelStyle);
    label.setAccessible (false);
    setTextColourFromId (label, juce::GroupComponent::textColourId);
}

void setTextColourFromId (juce::Label& label, int colourId)
{
    label.getProperties().remove (wantedColour);
    label.getProperties().set (wantedColourId, colourId);
    apply (label);
}

void setTextColour (juce::Label& label, juce::Colour colour)
{
    label.getProperties().remove (wantedColourId);
    label.getProperties().set (wantedColour, (juce::int64) colour.getARGB());
    apply (label);
}

void setBadgeColours (juce::Label& label, juce::Colour colour)
{
    label.getProperties().remove (wantedColourId);
    label.getProperties().remove (wantedColour);
    label.setColour (juce::Label::textColourId, colour);
    const auto black = juce::Colours::black, white = juce::Colours::white;
    label.setColour (juce::Label::backgroundColourId, contrast (colour, black) > contrast (colour, white) ? black : white);
}

void refreshColours (juce::Component& page)
{
    if (auto* label = dynamic_cast<juce::Label*> (&page))
        apply (*label);

    for (auto* child : page.getChildren())
        refreshColours (*child);
}
} // namespace SettingsPageStyle
