/*
 * Turns one `Pair` node of a mix into strips: makeChannelStrip picks stereo or mono from the
 * pair's stereo-link parameter, and each maker builds a strip, binds whatever controls the tree
 * offers and calls setMeters last. A missing parameter leaves its control unset instead of
 * failing.
 */
#include "ChannelStripDirector.h"

#include "MonoChannelStrip.h"
#include "StereoChannelStrip.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;

/** The colour line and the label, for a node that has a name. */
void applyName (ChannelStripComponentBuilder& strip, const juce::ValueTree& node, int mixIndex)
{
    if (!node.hasProperty (IDs::ChannelName))
        return;

    // The mix index, not the channel, is passed as the colour-line index.
    strip.setChannelColourLine (mixIndex);
    strip.setLabel (node[IDs::ChannelName].toString());
}

/** Fader, solo and mute of a channel, each only when its parameter exists. */
void applyChannelControls (ChannelStripComponentBuilder& strip, juce::ValueTree& channel,
                           const std::shared_ptr<shared::ValueModelService>& service, bool withPan)
{
    if (auto volume = findParam (channel, IDs::volume); volume.isValid())
        strip.setFaders (volume, service);

    if (withPan)
        if (auto pan = findParam (channel, IDs::pan); pan.isValid())
            strip.setPan (pan, service);
}

void applySoloAndMute (ChannelStripComponentBuilder& strip, juce::ValueTree& channel,
                       const std::shared_ptr<shared::ValueModelService>& service)
{
    if (auto solo = findParam (channel, IDs::solo); solo.isValid())
        strip.setSolo (solo, service);

    if (auto mute = findParam (channel, IDs::mute); mute.isValid())
        strip.setMute (mute, service);
}
} // namespace

std::vector<std::unique_ptr<ChannelStripComponentBuilder>>
ChannelStripDirector::makeChannelStrip (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService> service,
                                        int mixIndex)
{
    std::vector<std::unique_ptr<ChannelStripComponentBuilder>> strips;
    const auto link = findParam (pair, IDs::stereoLink);

    // The link counts only when its parameter exists and its value is true; otherwise the pair
    // splits into mono strips, and a pair with no `Channel` children yields an empty vector.
    if (link.isValid() && (bool) link[IDs::value])
    {
        strips.push_back (makeStereoChannelStrip (pair, service, mixIndex));
        return strips;
    }

    for (auto channel : pair)
        if (channel.hasType (IDs::Channel))
            strips.push_back (makeMonoChannelStrip (channel, service, mixIndex));

    return strips;
}

std::unique_ptr<ChannelStripComponentBuilder>
ChannelStripDirector::makeStereoChannelStrip (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService> service,
                                              int mixIndex)
{
    auto strip = std::make_unique<StereoChannelStrip>();
    applyName (*strip, pair, mixIndex);

    if (auto first = pair.getChildWithName (IDs::Channel); first.isValid())
    {
        // Only the first `Channel` supplies fader, solo and mute; its own pan is skipped because
        // the stereo strip binds its pans from the pair node.
        applyChannelControls (*strip, first, service, false);
        strip->setPan (pair, service);
        applySoloAndMute (*strip, first, service);
    }

    // Meters are set even when the pair has no `Channel`, in which case the strip has no fader,
    // pans, solo or mute.
    strip->setMeters();
    return strip;
}

std::unique_ptr<ChannelStripComponentBuilder>
ChannelStripDirector::makeMonoChannelStrip (juce::ValueTree& channel,
                                            std::shared_ptr<shared::ValueModelService> service, int mixIndex)
{
    auto strip = std::make_unique<MonoChannelStrip>();
    applyName (*strip, channel, mixIndex);
    applyChannelControls (*strip, channel, service, true);
    applySoloAndMute (*strip, channel, service);
    strip->setMeters();
    return strip;
}
