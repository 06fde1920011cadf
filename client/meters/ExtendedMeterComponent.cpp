/*
 * Draws one meter: a segmented bar, a name label under it, a value label above it and, with
 * showScale, a numbered dB scale in the left half. resized derives all geometry from the component
 * size, hands the bar area to the base class and turns each scale mark into a pixel row. paint
 * draws those rows as lines, then the scale and the bar at its lit height. Each frame runs the
 * base ballistics and refreshes the value text, whose colour switches to the peak text colour
 * while the bar reaches its upper segment.
 */
#include "ExtendedMeterComponent.h"

#include "MeterLevels.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"

#include <cmath>

namespace
{
juce::Font semiBold (float height)
{
    return juce::Font (height).withTypefaceStyle ("SemiBold");
}

/** Proportion of a height as a font height: below the lower limit plus one the lower limit,
    else at most the upper. */
float fontHeight (int proportion, int lowest, int highest)
{
    // E.g. with limits 14 and 18: 10 gives 14, 14 gives 14, 16 gives 16 and 25 gives 18.
    return (float) (proportion < lowest + 1 ? lowest : juce::jmin (proportion, highest));
}

void setUpLabel (juce::Label& label, juce::Colour text)
{
    label.setAccessible (false);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, text);
    label.setFont (semiBold (12.0f));
}
} // namespace

// The marks run from top to bottom in dB; -128 maps to a negative share, is clamped to the bar
// bottom and is written as minus infinity.
const std::vector<int> ExtendedMeterComponent::scaleMarks{0, -5, -10, -15, -20, -30, -40, -50, -128};

ExtendedMeterComponent::ExtendedMeterComponent (shared::MeterDescription meterDescription, int meterIndex,
                                                bool withScale)
    : BaseMeterComponent (std::move (meterDescription), meterIndex)
    , showScale (withScale)
{
    setName ("MeterComponent");
    setUpLabel (valueLabel, findColour (VEX::captionColourId));
    setUpLabel (nameLabel, findColour (VEX::meterLabelTextColourId));
    nameLabel.setText (description.name, juce::dontSendNotification);
    setUpLabel (unitLabel, findColour (VEX::captionColourId));
    lookAndFeelChanged();

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueLabel);

    if (showScale)
        addAndMakeVisible (unitLabel);
}

ExtendedMeterComponent::~ExtendedMeterComponent() = default;

void ExtendedMeterComponent::lookAndFeelChanged()
{
    valueLabel.setColour (juce::Label::backgroundColourId, findColour (VEX::meterLabelBackgroundColourId));
    nameLabel.setColour (juce::Label::textColourId, findColour (VEX::meterLabelTextColourId));
    scaleText = findColour (VEX::captionColourId);
    valueText = scaleText;
    unitLabel.setColour (juce::Label::textColourId, scaleText);
    updateValueColour();
}

void ExtendedMeterComponent::resized()
{
    auto x = 4, width = juce::jmax (0, getWidth() - 8);
    const auto innerHeight = juce::jmax (0, getHeight() - 8);
    const auto pad = juce::jmin (75, (int) (innerHeight * 0.1));
    const auto band = juce::jmax (0, innerHeight - 2 * pad);
    const auto bandTop = 4 + pad;
    const auto nameFont = semiBold (fontHeight (proportionOfHeight (0.025f), 14, 18));

    if (showScale)
    {
        const auto scaleWidth = juce::jmin (width, (int) (width * 0.5));
        x += scaleWidth;
        width -= scaleWidth;
    }

    // Below 11 pixels of width the name is hidden; up to 21 pixels it shows the meter's index
    // instead of its name.
    nameLabel.setVisible (width >= 11);
    nameLabel.setText (width > 21 ? description.name : juce::String (index), juce::dontSendNotification);
    const auto nameHeight = juce::jmin (40, band);
    nameLabel.setBounds (x, bandTop + band - nameHeight, width, nameHeight);
    nameLabel.setFont (nameFont);

    valueLabel.setFont (semiBold (fontHeight (proportionOfHeight (0.02f), 12, 16)));
    const auto valueHeight = juce::jmin (14, band - nameHeight);
    valueLabel.setBounds (x + (width - 45) / 2 + 5, bandTop - (35 - valueHeight) / 2 + 5, 35, 25);

    auto rest = band - nameHeight - valueHeight;
    const auto gap = juce::jmin (24, rest);
    rest -= gap;
    auto k = juce::jmin (15, (int) (rest * 0.025));

    // k is 2.5% of what is left, at most 15, and anything under 5 becomes 4, so results of 0 to 4
    // all give 4 while 5 stays 5.
    if (k < 5)
        k = 4;

    const auto bottomGap = juce::jmin (rest, k + 4);

    if (showScale)
    {
        unitLabel.setBounds (proportionOfWidth (0.5f) - 45, valueLabel.getY() + valueLabel.getHeight() / 2 - 20, 60,
                             40);
        unitLabel.setFont (nameFont);
    }

    // E.g. 100 by 400 with a scale: the inner height is 392, pad 39 and band 314 from y 43, with
    // meter x 50 and width 46. Name 40 and value 14 leave 260, and the gap of 24 leaves 236. k is
    // 5, so the bottom gap is 9 and the bar is 46 by 227 at (50, 81).
    setBarArea ({x, bandTop + valueHeight + gap, width, rest - bottomGap});

    const auto bar = getBarArea();
    markPositions.clear();

    for (const auto mark : scaleMarks)
    {
        // Each row lies its mark's share of a 66 dB span above the bar bottom, clamped to the bar.
        // In that 227-pixel bar, -10 gives (int) (227 * 56 / 66) = 192, so its row is 308 - 192 =
        // 116.
        const auto lit = (int) ((float) bar.getHeight() * (float) (mark + 66) / 66.0f);
        markPositions.push_back (bar.getBottom() - juce::jlimit (0, bar.getHeight(), lit));
    }

    updateValueColour();
}

void ExtendedMeterComponent::paint (juce::Graphics& g)
{
    const auto background = findColour (VEX::meterPanelBackgroundColourId);
    g.fillAll (background);

    g.setColour (juce::Colours::darkgrey);
    const auto lineStart = showScale ? proportionOfWidth (0.5f) + 4 : 0;

    for (const auto y : markPositions)
        g.fillRect (lineStart, y, juce::jmax (0, getWidth() - lineStart), 1);

    const auto bar = getLevelBounds();
    g.setColour (background);
    // Background fills a 35-pixel strip starting 10 pixels left of the narrow bar, which wipes out
    // the mark lines behind the bar.
    g.fillRect (bar.getX() - 10, bar.getY() - 1, 35, bar.getHeight() + 2);

    if (showScale)
        paintMeterScale (g);

    MeterLevels::paintSegmentedBar (g, bar, getLitHeight(), findColour (VEX::meterTrackColourId),
                                    findColour (VEX::meterLevelColourId), findColour (VEX::meterPeakColourId));
}

juce::Rectangle<int> ExtendedMeterComponent::getLevelBounds() const
{
    // 15 pixels wide, centred in the bar area.
    const auto area = getBarArea();
    return {area.getX() + (area.getWidth() - 15) / 2, area.getY(), 15, area.getHeight()};
}

std::vector<size_t> ExtendedMeterComponent::getShownScaleMarks (const std::vector<int>& positions, int textHeight)
{
    // The top and bottom marks are always numbered; a mark between them only where its number
    // keeps a gap to the numbers above and below it, so that numbers never touch on a short meter.
    std::vector<size_t> shown;
    const auto spacing = textHeight + 2;

    // E.g. rows 0, 5, 10 and 30 with 8-pixel text (spacing 10): 0 is taken first and 5 is skipped,
    // being only 5 from it. 10 is taken, being 10 below 0 and 20 above the bottom, and the last
    // row, 30, is taken, giving indices 0, 2 and 3.
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const bool last = i + 1 == positions.size();
        const bool clearOfAbove = shown.empty() || positions[i] - positions[shown.back()] >= spacing;
        const bool clearOfBottom = last || positions.back() - positions[i] >= spacing;

        if (shown.empty() || (clearOfAbove && clearOfBottom))
            shown.push_back (i);
        else if (last)
            shown.back() = i;
    }

    return shown;
}

juce::String ExtendedMeterComponent::markText (int mark)
{
    const auto infinity = (juce::juce_wchar) 0x221e;
    // Marks of -128 and below read as minus infinity; every other mark prints as its integer.
    return mark <= -128 ? "-" + juce::String::charToString (infinity) : juce::String (mark);
}

void ExtendedMeterComponent::paintMeterScale (juce::Graphics& g)
{
    const auto font = semiBold ((float) fontHeight (proportionOfHeight (0.025f), 14, 28));
    g.setColour (scaleText);
    g.setFont (font);

    // Only indices present in both lists are drawn, so before the first resize, with no positions
    // yet, no numbers are drawn.
    const auto count = juce::jmin (markPositions.size(), scaleMarks.size());

    for (const auto i : getShownScaleMarks (markPositions, (int) std::ceil (font.getHeight())))
        if (i < count)
            g.drawFittedText (markText (scaleMarks[i]), proportionOfWidth (0.5f) - 45, markPositions[i] - 15, 60, 30,
                              juce::Justification::centred, 1);
}

void ExtendedMeterComponent::update()
{
    BaseMeterComponent::update();
    refreshValueLabel (valueLabel);
}

void ExtendedMeterComponent::litHeightChanged()
{
    updateValueColour();
}

void ExtendedMeterComponent::updateValueColour()
{
    valueLabel.setColour (juce::Label::textColourId,
                          reachesUpperSegment() ? findColour (VEX::meterPeakTextColourId) : valueText);
}
