/*
 * Lays out the strip of one channel. setPan and setMeters clear and rebuild the single knob and
 * the single meter, so repeated calls replace them. resized fills the builder's bands with the
 * meter on the left and the fader to its right.
 */
#include "MonoChannelStrip.h"

MonoChannelStrip::MonoChannelStrip() = default;
MonoChannelStrip::~MonoChannelStrip() = default;

void MonoChannelStrip::setPan (juce::ValueTree& panParam, std::shared_ptr<shared::ValueModelService> service)
{
    pans.clear();
    pans.push_back (makePanKnob (panParam, std::move (service), "Pan"));
    addAndMakeVisible (*pans.back());
}

void MonoChannelStrip::setMeters()
{
    meters.clear();
    meters.push_back (makeMeter ({}, 0));
    addAndMakeVisible (*meters.back());
}

void MonoChannelStrip::resized()
{
    const auto bands = layOutBands();
    const int w = getWidth();

    layOutPans (bands.pan);
    layOutSoloAndMute (bands.soloMute, 12, juce::jmax (w - 24, 0));

    // For a 100 px strip, a is 30, so the meter is 30 wide at x 16 and the gap is 13. The fader
    // therefore starts at a + gap = 43 and is 57 wide.
    const int a = juce::jmin (w, (int) (0.3 * w));
    const auto& band = bands.metersAndFader;

    if (!meters.empty())
        meters.front()->setBounds (16, band.getY(), juce::jmin (a, 35), band.getHeight());

    if (fader != nullptr)
    {
        const int gap = juce::jmin (w - a, (int) (0.13 * w));
        fader->setBounds (a + gap, band.getY(), w - a - gap, band.getHeight());
    }

    ChannelStripComponentBuilder::resized();
}
