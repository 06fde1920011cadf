/*
 * Builds the strip of a linked pair. setPan makes one knob for each `Channel` child that has a pan
 * param. setMeters makes left and right meters on indices 0 and 1. resized places them in the
 * builder's bands.
 */
#include "StereoChannelStrip.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
StereoChannelStrip::StereoChannelStrip() = default;
StereoChannelStrip::~StereoChannelStrip() = default;

void StereoChannelStrip::setPan (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService> service)
{
    namespace IDs = shared::IDs;

    pans.clear();

    for (auto channel : pair)
    {
        if (!channel.hasType (IDs::Channel))
            continue;

        auto param = shared::ValueTreeHelpers::getChildOfTypeAndProperty (channel, IDs::param, IDs::name, IDs::pan);

        if (!param.isValid())
            continue;

        // The title comes from the number of knobs made so far, so a pair whose first channel
        // lacks a pan gets a single knob titled "Left Pan".
        pans.push_back (makePanKnob (param, service, pans.size() % 2 == 0 ? "Left Pan" : "Right Pan"));
        addAndMakeVisible (*pans.back());
    }
}

void StereoChannelStrip::setMeters()
{
    meters.clear();
    meters.push_back (makeMeter ("Left", 0));
    meters.push_back (makeMeter ("Right", 1));

    for (auto& meter : meters)
        addAndMakeVisible (*meter);
}

void StereoChannelStrip::resized()
{
    const auto bands = layOutBands();
    const int w = getWidth();

    layOutPans (bands.pan);

    const int margin = (int) (0.25 * w);
    layOutSoloAndMute (bands.soloMute, margin, juce::jmax (w - 2 * margin, 0));

    // For a 200 px strip: b is 40, d is 120 and e is 42. The meters start at x 56 and are 35 and
    // then 7 wide, because together they share e. j is 26, so the fader sits at 40 + 16 + 42 + 26
    // = 124 and is 52 wide.
    const int b = (int) (0.2 * w);
    const int d = juce::jmax (w - 2 * b, 0);
    const int e = juce::jmin (d, (int) (0.35 * d));
    const auto& band = bands.metersAndFader;
    int x = b + 16;
    int remaining = e;

    for (auto& meter : meters)
    {
        const int meterWidth = juce::jmin (35, remaining);
        meter->setBounds (x, band.getY(), meterWidth, band.getHeight());
        x += meterWidth;
        remaining -= meterWidth;
    }

    if (fader != nullptr)
    {
        const int j = juce::jmin (d - e, (int) (0.13 * w));
        fader->setBounds (b + 16 + e + j, band.getY(), juce::jmax (d - e - j, 0), band.getHeight());
    }

    ChannelStripComponentBuilder::resized();
}
