#include "SettingsPageStyle.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"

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
    // Titles head their sections in the strongest text colour, as the groups' titles do.
    setTextColourFromId (label, juce::GroupComponent::textColourId);
}

void makeItemLabel (juce::Label& label)
{
    label.getProperties().set ("style", itemLabelStyle);
    label.setAccessible (false);
    setTextColourFromId (label, VEX::rowCaptionColourId);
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
    // A state's word is read at a glance: its strokes need well over 4.5:1 of its colour (the
    // unavailable red reads at only 4.7:1 on either backing).
    constexpr double badgeContrast = 7.0;
    label.getProperties().remove (wantedColourId);
    label.getProperties().remove (wantedColour);
    const auto black = juce::Colours::black, white = juce::Colours::white;
    const auto backing = contrast (colour, black) > contrast (colour, white) ? black : white;
    label.setColour (juce::Label::textColourId, ColourContrast::readableOn (colour, backing, badgeContrast));
    label.setColour (juce::Label::backgroundColourId, backing);
}

int widthForWidestItem (juce::ComboBox& box)
{
    // The text's label is 22 pixels narrower than the box, which leaves room for the arrow (the
    // look-and-feel's positionComboBoxText); the label's border takes its own pixels from it.
    constexpr int besideText = 22, slack = 2;
    const auto font = box.getLookAndFeel().getComboBoxFont (box);
    juce::Label probe;
    const auto border = box.getLookAndFeel().getLabelBorderSize (probe);
    float widest = 0.0f;

    for (int i = 0; i < box.getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (box.getItemText (i)));

    return besideText + border.getLeftAndRight() + (int) std::ceil (widest) + slack;
}

void refreshColours (juce::Component& page)
{
    if (auto* label = dynamic_cast<juce::Label*> (&page))
        apply (*label);

    for (auto* child : page.getChildren())
        refreshColours (*child);
}
} // namespace SettingsPageStyle
