/*
 * Builds the expanded view of one mix from its tree and is then fed meter levels from outside. The
 * constructor uses the shared name and mute helpers and binds the knob only when the tree has a
 * volume parameter. It colours everything through applyColours, which lookAndFeelChanged repeats.
 * setMeterValue gives each raw level to its meter as decibels and the clamped mean of both to the
 * history. resized carves fixed-width columns from the right and finishes by refitting the volume
 * caption.
 */
#include "MixContentComponent.h"

#include "MixFace.h"
#include "MonitoringButtonStyle.h"
#include "TabAccessibilityHandler.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "meters/MeterLevels.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <cmath>

namespace
{
/** The contrast a mix's name aims at: a tone above its captions' (VEX::rowCaptionContrast), as
    far as its input colour keeps its hue. */
constexpr double titleContrast = 11.0;

/** A raw level as a number for the history: anything but a finite number counts as silence. */
float rawLevel (const juce::var& value)
{
    // Strings, arrays, objects and void give 0, while a bool counts as 0 or 1. For example, 70000
    // gives 65535, -5 gives 0 and NaN gives 0.
    if (!(value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        return 0.0f;

    const auto number = (double) value;
    return std::isfinite (number) ? (float) juce::jlimit (0.0, 65535.0, number) : 0.0f;
}

constexpr float volumeLabelHeight = 20.0f;
constexpr float minimumVolumeLabelHeight = 11.0f;

int nameColourId (int index)
{
    // Index 2 takes channelOptColourId, 1 takes channelMicColourId, and every other index, 0
    // included, takes channelDawColourId.
    return index == 2 ? VEX::channelOptColourId : index == 1 ? VEX::channelMicColourId : VEX::channelDawColourId;
}
} // namespace

MixContentComponent::MixContentComponent (juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> service)
    : index (MixFace::readIndex (mix))
{
    MixFace::nameFace (*this, mixLabel, mix);

    // The labels are hidden from accessibility because nameFace already gives the component itself
    // the mix's name as its title.
    for (auto* label : {&mixLabel, &typeLabel, &volumeLabel})
        label->setAccessible (false);

    volumeKnob.setTitle ("Volume");

    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);
    addAndMakeVisible (history);

    addAndMakeVisible (mixLabel);

    typeLabel.setText (index == 0 ? "MIX MASTER" : "CUE MASTER", juce::dontSendNotification);
    typeLabel.setFont (juce::Font (20.0f).withTypefaceStyle ("SemiBold").withExtraKerningFactor (0.04f));
    addAndMakeVisible (typeLabel);

    MixFace::addMuteButton (*this, muteButton, mix, service);

    if (const auto volume = shared::ValueTreeHelpers::getParameter (mix, shared::IDs::volume, false); volume.isValid())
    {
        volumeKnob.setParameter (volume, service, nullptr);
        volumeKnob.displayUnits (false);
        volumeKnob.overrideMinMaxNames ({}, {});
        addAndMakeVisible (volumeKnob);

        volumeLabel.setText ("VOLUME (" + volumeKnob.getTextValueSuffix() + ")", juce::dontSendNotification);
        volumeLabel.setJustificationType (juce::Justification::centred);
        volumeLabel.setFont (juce::Font (volumeLabelHeight).withTypefaceStyle ("Regular"));
        addAndMakeVisible (volumeLabel);
    }

    // The colours come from findColour, so they are set here once and set again on every
    // look-and-feel change.
    applyColours();
}

MixContentComponent::~MixContentComponent() = default;

void MixContentComponent::applyColours()
{
    // The mix's name is the section's title: in its input colour, shaded until it reads as strongly
    // as the strongest text does. The captions under it take the secondary tone of the text order.
    const auto background = findColour (VEX::meterTimeLineBackgroundColourId);
    mixLabel.setColour (juce::Label::textColourId,
                        ColourContrast::readableOn (findColour (nameColourId (index)), background, titleContrast));
    const auto caption = VEX::getRowCaptionColourOn (background);
    typeLabel.setColour (juce::Label::textColourId, caption);
    volumeLabel.setColour (juce::Label::textColourId, caption);
    MonitoringButtonStyle::applyOffStyle (muteButton, background);
}

void MixContentComponent::lookAndFeelChanged()
{
    applyColours();
}

void MixContentComponent::setMeterValue (const juce::var& left, const juce::var& right)
{
    leftMeter.setTargetLevel (MeterLevels::rawToDecibels (left));
    rightMeter.setTargetLevel (MeterLevels::rawToDecibels (right));
    // Left 1000 and right 3000 give 2000; a non-numeric left with right 4000 also gives 2000.
    history.addMeterValue ((rawLevel (left) + rawLevel (right)) * 0.5f);
}

void MixContentComponent::paint (juce::Graphics& g)
{
    MixFace::paintFace (g, *this, VEX::meterTimeLineBackgroundColourId);
}

void MixContentComponent::resized()
{
    // Traced at 385 by 600: the history sits at (2, 551, 381, 48), and a 35-pixel right margin
    // leaves 350. An 80-wide column at x 270 holds the mute button and the meters. The name and
    // type labels start at x 90, are 180 wide, and sit at y 40 and y 78. The meters are at y 115,
    // 400 high and 40 wide each. The knob is 95 by 146 at (90, 237), with its caption at y 378.
    // Each jmin keeps sizes from going negative on a small face.
    const int w = getWidth(), h = getHeight();

    const int b = juce::jmin (h, 50);
    history.setBounds (2, h - b + 1, juce::jmax (w - 4, 0), juce::jmax (b - 2, 0));
    const int rest = h - b;

    const int w1 = w - juce::jmin (w, 35);
    const int y = juce::jmin (rest, 40);
    const int rest2 = rest - y;

    const int c = juce::jmin (w1, 80);
    const int x0 = w1 - c;
    const int w2 = w1 - c;

    const int m = juce::jmin (w2, 90);
    const int w3 = w2 - m;

    const int n = juce::jmin (rest2, 50);
    const int s = juce::jmin (rest2, 12);
    mixLabel.setBounds (m, y, w3, n - s);
    typeLabel.setBounds (m, y + n - s, w3, s);

    // The button is centred in the 80-wide column, then shifted 5 right and 5 up; at width 385 its
    // x of 292 matches the header's button.
    muteButton.setBounds (x0 + (c - 45) / 2 + 5, y + (n - 45) / 2 - 5, 45, 45);

    const int rest3 = rest2 - n;
    const int meterTop = y + n + 25, meterHeight = juce::jmax (rest3 - 60, 0);
    // An odd column width gives the extra pixel to the left meter: c of 79 gives 40 and 39.
    const int half = juce::jmin (c, (int) (0.5 * c));
    leftMeter.setBounds (x0 + 5, meterTop, c - half, meterHeight);
    rightMeter.setBounds (x0 + c + 5 - half, meterTop, half, meterHeight);

    const int w4 = w3 - juce::jmin (w3, 20);
    const int k = juce::jmin (w4, 65);
    const int knobWidth = w4 - k;
    volumeKnob.setBounds (k + (146 - knobWidth) / 2, y + n + (rest3 - 146) / 2 - 10, knobWidth, 146);
    volumeLabel.setBounds (volumeKnob.getX(), volumeKnob.getBottom() - 5, knobWidth, 18);
    // The caption's width is known only once its bounds are set, so fitting comes last.
    fitVolumeLabel();
}

void MixContentComponent::fitVolumeLabel()
{
    // The caption is narrower than its text at 20 pixels; it gets the largest height at which
    // the whole text shows, rather than being cut off or squeezed.
    auto font = juce::Font (volumeLabelHeight).withTypefaceStyle ("Regular");
    const auto room = (float) volumeLabel.getWidth() - (float) volumeLabel.getBorderSize().getLeftAndRight();

    // The font shrinks by half a pixel per step until the text fits the room inside the border or
    // the height reaches 11. At 11 the text may still be wider than the room.
    while (font.getHeight() > minimumVolumeLabelHeight && font.getStringWidthFloat (volumeLabel.getText()) > room)
        font.setHeight (font.getHeight() - 0.5f);

    volumeLabel.setFont (font);
}

std::unique_ptr<juce::AccessibilityHandler> MixContentComponent::createAccessibilityHandler()
{
    return std::make_unique<TabAccessibilityHandler> (*this, true);
}
