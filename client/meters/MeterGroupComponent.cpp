/*
 * Builds one meter per meter of a group description, plain or extended depending on the style, and
 * lays them out in a row with a FlexBox. The meter client calls meterGroupData with raw levels,
 * which are converted to dB and passed to each meter as its target level. setSelectedOutput
 * colours one meter by its index and resets the others. The theme colours that setSelectedOutput
 * reads are looked up only when it is called.
 */
#include "MeterGroupComponent.h"

#include "ExtendedMeterComponent.h"
#include "MeterComponent.h"
#include "MeterLevels.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"

const juce::Colour MeterGroupComponent::normalLevelColour (0xfff2f2f2);

MeterGroupComponent::MeterGroupComponent (const shared::MeterGroupDescription& description, long long uid, int key,
                                          STYLE groupStyle)
    : juce::GroupComponent ("Meter Group Component", description.name)
    , style (groupStyle)
{
    nodeUid = uid;
    deviceKey = key;
    groupIndex = description.key;

    layout.flexDirection = juce::FlexBox::Direction::row;
    layout.flexWrap = juce::FlexBox::Wrap::noWrap;
    layout.alignContent = juce::FlexBox::AlignContent::stretch;
    layout.alignItems = juce::FlexBox::AlignItems::stretch;
    layout.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // Meter i gets index i, which setSelectedOutput matches against. Only the first meter of the
    // metering window shows the scale, so it gets twice the flex and twice the maximum width (100
    // against 50) to make room for it.
    for (size_t i = 0; i < description.meters.size(); ++i)
    {
        const auto index = (int) i;
        const auto first = index == 0;
        std::unique_ptr<BaseMeterComponent> meter;

        if (style == METERING_WINDOW)
            meter = std::make_unique<ExtendedMeterComponent> (description.meters[i], index, first);
        else
            meter = std::make_unique<MeterComponent> (description.meters[i], index);

        const auto wide = first && style == METERING_WINDOW;
        addAndMakeVisible (*meter);
        layout.items.add (juce::FlexItem (*meter)
                              .withFlex (wide ? 2.0f : 1.0f)
                              .withMaxWidth (wide ? 100.0f : 50.0f)
                              .withMinHeight (100.0f)
                              .withMinWidth (8.0f));
        meters.push_back (std::move (meter));
    }

    // The metering window centres the row; the main window keeps it at the left.
    if (style == METERING_WINDOW)
        layout.justifyContent = juce::FlexBox::JustifyContent::center;

    lookAndFeelChanged();
}

MeterGroupComponent::~MeterGroupComponent() = default;

void MeterGroupComponent::lookAndFeelChanged()
{
    if (style == METERING_WINDOW)
        setColour (VEX::outlineColourId, juce::Colour (0x00ffffff));
}

void MeterGroupComponent::paint (juce::Graphics&) {}

void MeterGroupComponent::resized()
{
    // The meters sit 6 pixels inside the group; jmax keeps the size passed to the layout at zero
    // or more.
    const auto area = getLocalBounds().reduced (6);
    layout.performLayout (
        area.withWidth (juce::jmax (0, area.getWidth())).withHeight (juce::jmax (0, area.getHeight())));
}

void MeterGroupComponent::meterGroupData (const juce::Array<juce::var>& values)
{
    // Surplus values or surplus meters are ignored. With 8 meters and 6 values, only the first 6
    // meters move.
    const auto count = juce::jmin ((int) meters.size(), values.size());

    for (int i = 0; i < count; ++i)
        meters[(size_t) i]->setTargetLevel (MeterLevels::rawToDecibels (values.getReference (i)));
}

void MeterGroupComponent::setSelectedOutput (int position, juce::Colour colour)
{
    // The main window's bridge is dark in both themes and keeps its white levels; the metering
    // window's meters take the theme's. The selected output's colour is lightened where it would
    // not stand out from the meter's track or from the bridge beside it, whichever is lighter.
    const auto track = style == METERING_WINDOW ? findColour (VEX::meterTrackColourId) : juce::Colours::black;
    const auto beside =
        findColour (style == METERING_WINDOW ? VEX::meterPanelBackgroundColourId : VEX::meterBackgroundColourId);
    const auto background = ColourContrast::luminance (beside) > ColourContrast::luminance (track) ? beside : track;

    for (auto& meter : meters)
    {
        // A position of -1, or any position outside the group, matches no meter, so every meter
        // gets the normal treatment.
        if (meter->getIndex() == position)
            meter->setColour (VEX::meterLevelColourId, VEX::getIndicatorColourOn (colour, background));
        else if (style == METERING_WINDOW)
            meter->removeColour (VEX::meterLevelColourId);
        else
            meter->setColour (VEX::meterLevelColourId, normalLevelColour);

        // Repaints each meter so the new colour shows before the next level arrives.
        meter->repaint();
    }
}

BaseMeterComponent* MeterGroupComponent::getMeter (int index) const
{
    // Returns null for negative or past-the-end indices.
    return juce::isPositiveAndBelow (index, (int) meters.size()) ? meters[(size_t) index].get() : nullptr;
}
