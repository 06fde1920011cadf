/*
 * Builds the Mixer tree: one Mix per stereo output, each holding one Pair per stereo input with
 * two Channels. Their parameters are linked to an extension unit (per-send volume and pan;
 * per-input solo and mute; per-pair link) and a feature unit (mix level and mute). Per-send and
 * mix-level parameters live in `params`, keyed like the device's control ids. The three switch
 * maps are keyed by send index and kept equal across mixes by mirror. Every mix must exist before
 * readDevice runs, since it both reads starting values and attaches the change handlers.
 */
#include "Device/USB/Vex/MixerModel.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacExtensionUnit.h"
#include "uac/UacFeatureUnit.h"

#include <cmath>

namespace IDs = shared::IDs;

namespace
{
// Volume and pan are addressed by send index; solo, mute and stereo link are addressed by input
// channel.
enum ExtensionSelector : uint8_t
{
    volumeSelector = 6,
    panSelector = 7,
    soloSelector = 8,
    muteSelector = 9,
    stereoLinkSelector = 10
};

// Addressed by feature unit channel, two per mix.
enum FeatureSelector : uint8_t
{
    featureMuteSelector = 1,
    featureVolumeSelector = 2
};

/** Pan travels as the position × 256 truncated toward zero, in two bytes. */
short panToDevice (float pan)
{
    // A NaN position is sent as centre, 0.
    if (std::isnan (pan))
        return 0;

    // Example: 0.5 gives 128, and -1.7 gives -435.2, truncated to -435; anything beyond the short
    // range is clamped.
    return (short) juce::jlimit (-32768.0f, 32767.0f, std::trunc (pan * 256.0f));
}

// Only the low 16 bits of a four-byte read count, taken as signed: raw 0x0000FF00 becomes -256
// before the fixed-point conversion.
float lowWordFixedPoint (int raw)
{
    return FixedPointValue::fromDevice ((int16_t) (raw & 0xFFFF));
}
} // namespace

// Each value model is shared by every parameter of its kind across all mixes.
struct MixerModel::Models
{
    std::shared_ptr<shared::ValueModel> volume, pan, onOff, mixVolume;
};

MixerModel::MixerModel (UacLib::UacExtensionUnit* mixerExtensionUnit, UacLib::UacFeatureUnit* busFeatureUnit,
                        juce::ValueTree& parent, shared::ValueModelService& service, const Config& config,
                        UacLib::UacStateSynchroniser* synchroniser)
    : mixer (IDs::Mixer)
    , extensionUnit (mixerExtensionUnit)
    , featureUnit (busFeatureUnit)
    , extensionUnitId (mixerExtensionUnit != nullptr ? mixerExtensionUnit->getId() : 0)
    , featureUnitId (busFeatureUnit != nullptr ? busFeatureUnit->getId() : 0)
    , numMixes ((int) config.getStereoOutputChannelInfo().size())
    , outputs (config.getStereoOutputChannelInfo())
    , pairs (config.getStereoInputChannelInfo())
{
    Models models;
    models.volume = createVolumeValueModel (service);
    models.pan = createPanValueModel (service);
    models.onOff = service.getValueModel (UsbDeviceInterface::onOffValueModelId);
    models.mixVolume = createMixMasterVolumeValueModel (service);

    for (int mix = 0; mix < numMixes; ++mix)
        addMix (mix, models);

    // Without a synchroniser nothing is read from the device and no change handlers are attached.
    if (synchroniser != nullptr)
        readDevice (*synchroniser);

    // Attached last, after every mix and the initial reads, so the node joins parent fully
    // populated.
    parent.appendChild (mixer, nullptr);
}

MixerModel::~MixerModel() = default;

// 0.1 dB steps from -127 to 6 give 1331 values, the only range here reaching above 0 dB.
std::shared_ptr<shared::ValueModel> MixerModel::createVolumeValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -127.0},
                                                                         {IDs::max, 6.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::skew, 4.0},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

// At the extremes of ±127, panToDevice sends ±32512, inside the short range, so values from this
// range never reach the clamp.
std::shared_ptr<shared::ValueModel> MixerModel::createPanValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -127.0},
                                                                         {IDs::max, 127.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.01},
                                                                         {IDs::displayUnit, juce::String()}}));
}

// Mix masters stop at 0 dB, while channel volume reaches 6 dB.
std::shared_ptr<shared::ValueModel> MixerModel::createMixMasterVolumeValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -127.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::skew, 4.0},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

void MixerModel::addMix (int mix, const Models& models)
{
    juce::ValueTree mixNode (IDs::Mix);
    // outputs is indexed by mix, so each mix takes its output's name.
    mixNode.setProperty (IDs::index, mix, nullptr).setProperty (IDs::name, outputs[(size_t) mix].name, nullptr);

    // The first mix is the main mix: its level and mute are the outputs' own.
    if (mix >= 1)
        addMixMaster (mixNode, mix, models);

    // Reused across the two channels of a pair: it is replaced on each even channel, then both
    // channels append to it.
    juce::ValueTree pairNode;

    // channel / 2 selects the pair and channel % 2 selects left or right; channel 5, for example,
    // is the right channel of pair 2.
    for (int channel = 0; channel < 2 * (int) pairs.size(); ++channel)
    {
        const auto& pair = pairs[(size_t) (channel / 2)];

        if (channel % 2 == 0)
        {
            pairNode = juce::ValueTree (IDs::Pair);
            pairNode.setProperty (IDs::index, channel / 2, nullptr)
                .setProperty (IDs::groupIndex, pair.groupIndex, nullptr)
                .setProperty (IDs::name, pair.name, nullptr);
            // The link parameter sits on the pair node and is keyed by the send index of the
            // pair's left channel in this mix.
            stereoLinkParams[(uint32_t) sendIndex (channel, mix)] =
                makeInputSwitch (pairNode, IDs::stereoLink, stereoLinkSelector, channel, stereoLinkParams, models);
            mixNode.appendChild (pairNode, nullptr);
        }

        // Even channels take the pair's left name, odd channels its right name.
        addChannel (pairNode, mix, channel, channel % 2 == 0 ? pair.leftName : pair.rightName, models);
    }

    mixer.appendChild (mixNode, nullptr);
}

void MixerModel::addMixMaster (juce::ValueTree& mixNode, int mix, const Models& models)
{
    // Master level and mute sit directly on the Mix node and use the mix-level value models.
    auto volume = std::make_unique<shared::ParameterModel<float>> (mixNode, models.mixVolume, IDs::volume);
    auto mute = std::make_unique<shared::ParameterModel<int>> (mixNode, models.onOff, IDs::mute);
    // Mix m drives feature unit channels 2m + 1 and 2m + 2, so mix 1 uses channels 3 and 4.
    const auto left = (char) (2 * mix + 1);

    // One level and one mute per mix, written to both of its channels.
    if (featureUnit != nullptr)
    {
        // The same fixed-point value goes to both channels; each request is checked and logged on
        // its own, so a failure on one does not stop the other.
        volume->onChange = [this, left] (float db)
        {
            const auto raw = FixedPointValue::toDevice (db);
            UsbErrorLog::check (featureUnit->sendSetCurRequest ((char) featureVolumeSelector, left, raw), __FILE__,
                                __LINE__);
            UsbErrorLog::check (featureUnit->sendSetCurRequest ((char) featureVolumeSelector, (char) (left + 1), raw),
                                __FILE__, __LINE__);
        };
        mute->onChange = [this, left] (int value)
        {
            UsbErrorLog::check (featureUnit->sendSetCurRequest ((char) featureMuteSelector, left, value), __FILE__,
                                __LINE__);
            UsbErrorLog::check (featureUnit->sendSetCurRequest ((char) featureMuteSelector, (char) (left + 1), value),
                                __FILE__, __LINE__);
        };
    }

    // Both are keyed by the left channel only, and are stored even without a feature unit, in
    // which case they have no onChange.
    params[ControlKey::uac (featureUnitId, featureVolumeSelector, (uint16_t) left)] = std::move (volume);
    params[ControlKey::uac (featureUnitId, featureMuteSelector, (uint16_t) left)] = std::move (mute);
}

void MixerModel::addChannel (juce::ValueTree& pairNode, int mix, int channel, const juce::String& name,
                             const Models& models)
{
    juce::ValueTree channelNode (IDs::Channel);
    channelNode.setProperty (IDs::index, channel, nullptr).setProperty (IDs::name, name, nullptr);

    // The send index is the channel of the volume and pan requests and part of their keys.
    const auto send = sendIndex (channel, mix);
    auto volume = std::make_unique<shared::ParameterModel<float>> (channelNode, models.volume, IDs::volume);
    auto pan = std::make_unique<shared::ParameterModel<float>> (channelNode, models.pan, IDs::pan);

    // Without an extension unit the parameters exist but have no onChange, so client edits stay in
    // the tree.
    if (extensionUnit != nullptr)
    {
        volume->onChange = [this, send] (float db)
        {
            UsbErrorLog::check (
                extensionUnit->sendSetCurRequest ((char) volumeSelector, (char) send, FixedPointValue::toDevice (db)),
                __FILE__, __LINE__);
        };
        pan->onChange = [this, send] (float position)
        {
            UsbErrorLog::check (
                extensionUnit->sendSetCurRequest ((char) panSelector, (char) send, panToDevice (position)), __FILE__,
                __LINE__);
        };
    }

    params[ControlKey::uac (extensionUnitId, volumeSelector, (uint16_t) send)] = std::move (volume);
    params[ControlKey::uac (extensionUnitId, panSelector, (uint16_t) send)] = std::move (pan);
    // Solo and mute are built per send but kept in their own maps, so device reports reach them
    // only through mirror.
    soloParams[(uint32_t) send] = makeInputSwitch (channelNode, IDs::solo, soloSelector, channel, soloParams, models);
    muteParams[(uint32_t) send] = makeInputSwitch (channelNode, IDs::mute, muteSelector, channel, muteParams, models);

    pairNode.appendChild (channelNode, nullptr);
}

std::unique_ptr<shared::ParameterModel<int>> MixerModel::makeInputSwitch (juce::ValueTree& node,
                                                                          const juce::String& name, uint8_t selector,
                                                                          int channel, IntParameters& mirrored,
                                                                          const Models& models)
{
    // mirrored is captured by reference; it is one of this model's member maps and lives as long
    // as the parameter.
    auto parameter = std::make_unique<shared::ParameterModel<int>> (node, models.onOff, name);

    // One device control per input (per pair for the link): every mix shows the same value.
    if (extensionUnit != nullptr)
        parameter->onChange = [this, selector, channel, &mirrored] (int value)
        {
            // Any non-zero value is sent as 1.
            const int on = value != 0 ? 1 : 0;
            UsbErrorLog::check (extensionUnit->sendSetCurRequest ((char) selector, (char) channel, on), __FILE__,
                                __LINE__);
            // After the request, mirror silently sets this input's switch in every mix, including
            // the one that changed, whether or not the request succeeded.
            mirror (mirrored, channel, on);
        };

    return parameter;
}

void MixerModel::updateSolo (int channel, int value)
{
    mirror (soloParams, channel, value);
}

void MixerModel::updateMute (int channel, int value)
{
    mirror (muteParams, channel, value);
}

void MixerModel::updateStereoLinked (int channel, int value)
{
    mirror (stereoLinkParams, channel, value);
}

void MixerModel::mirror (IntParameters& parameters, int channel, int value)
{
    // Each mix's parameter is found by send index, and missing ones are skipped. Writes are silent
    // so that the copies do not fire onChange and send the request again.
    for (int mix = 0; mix < numMixes; ++mix)
        if (const auto found = parameters.find ((uint32_t) sendIndex (channel, mix)); found != parameters.end())
            found->second->setValue (value, shared::ParameterModelBase::silent);
}

void MixerModel::readDevice (UacLib::UacStateSynchroniser& synchroniser)
{
    const auto numChannels = 2 * (int) pairs.size();

    // The synchroniser's own read-back would walk every selector of every send index; the
    // device-wide controls are read once per input instead.
    if (extensionUnit != nullptr)
    {
        synchroniser.addStateChangeHandler (extensionUnitId, 0, {},
                                            [this] (UacLib::UacUnitControlId id) { handleExtensionUnitChange (id); });

        // With 2 pairs and 3 mixes, 4 inputs × 3 switch selectors gives 12 reads, and 12 sends ×
        // volume and pan gives 24 more.
        for (int channel = 0; channel < numChannels; ++channel)
            for (const auto selector : {stereoLinkSelector, soloSelector, muteSelector})
                handleExtensionUnitChange ({extensionUnitId, (uint16_t) channel, selector});

        for (int send = 0; send < numMixes * numChannels; ++send)
            for (const auto selector : {volumeSelector, panSelector})
                handleExtensionUnitChange ({extensionUnitId, (uint16_t) send, selector});
    }

    // The channel count for 3 mixes is 7; mix 0 has no master, so reports on its channels 1 and 2
    // find no parameter.
    if (featureUnit != nullptr)
        synchroniser.addStateChangeHandler (featureUnitId, (unsigned short) (2 * numMixes + 1),
                                            {featureMuteSelector, featureVolumeSelector},
                                            [this] (UacLib::UacUnitControlId id) { handleFeatureUnitChange (id); });
}

void MixerModel::handleExtensionUnitChange (UacLib::UacUnitControlId id)
{
    // Only the low byte of the reported channel is used, both for the read and as the input
    // channel or send index below.
    const auto channel = (uint8_t) (id.channel & 0xFF);
    const auto value = UacControlReader::read (extensionUnit, id.controlSelector, channel, UacControlReader::fourBytes,
                                               __FILE__, __LINE__);

    // A failed read returns no value and leaves every parameter unchanged.
    if (!value)
        return;

    switch (id.controlSelector)
    {
        // Switch selectors carry an input channel and update every mix through mirror.
        case stereoLinkSelector:
            updateStereoLinked (channel, *value);
            return;
        case muteSelector:
            updateMute (channel, *value);
            return;
        case soloSelector:
            updateSolo (channel, *value);
            return;
        // Volume and pan carry a send index; both are read back with the same low-word fixed-point
        // conversion.
        case volumeSelector:
        case panSelector:
            if (const auto found = params.find (ControlKey::uac (extensionUnitId, id.controlSelector, channel));
                found != params.end())
                found->second->setValue (lowWordFixedPoint (*value), shared::ParameterModelBase::silent);
            return;
        default:
            return;
    }
}

void MixerModel::handleFeatureUnitChange (UacLib::UacUnitControlId id)
{
    // Looked up with the full 16-bit channel; only the left channel of mix 1 onwards has a
    // parameter.
    const auto found = params.find (ControlKey::uac (featureUnitId, id.controlSelector, id.channel));

    if (found == params.end())
        return;

    const auto channel = (uint8_t) (id.channel & 0xFF);

    // Volume reads two bytes converted from fixed point; mute reads four bytes applied as the raw
    // int. Other selectors change nothing.
    if (id.controlSelector == featureVolumeSelector)
        UacControlReader::readThenApply<float> (
            featureUnit, featureVolumeSelector, channel, UacControlReader::twoBytes, *found->second,
            [] (int raw) { return FixedPointValue::fromDevice (raw); }, __FILE__, __LINE__);
    else if (id.controlSelector == featureMuteSelector)
        UacControlReader::readThenApply<int> (
            featureUnit, featureMuteSelector, channel, UacControlReader::fourBytes, *found->second,
            [] (int raw) { return raw; }, __FILE__, __LINE__);
}
