#include "SettingsPageStyle.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"

namespace SettingsPageStyle
{
namespace
{
const juce::Identifier wantedColourId{"settingsTextColourId"};
const juce::Identifier wantedColour{"settingsTextColour"};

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
    return ColourContrast::ratio (a, b);
}

juce::Colour readableOn (juce::Colour wanted, juce::Colour background)
{
    return ColourContrast::readableOn (wanted, background, minimumContrast);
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
    label.setColour (juce::Label::backgroundColourId,
                     contrast (colour, black) > contrast (colour, white) ? black : white);
}

void refreshColours (juce::Component& page)
{
    if (auto* label = dynamic_cast<juce::Label*> (&page))
        apply (*label);

    for (auto* child : page.getChildren())
        refreshColours (*child);
}
} // namespace SettingsPageStyle
