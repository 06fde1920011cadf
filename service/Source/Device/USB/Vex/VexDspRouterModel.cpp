/*
 * Keeps one DSP router source parameter in a "Router" tree and mirrors it onto the router unit's
 * per-channel source control. A user change goes through sendSource, which expands the chosen
 * block code into one code for each of the numChannels processor channels. A device change on
 * channel 0 comes back through handleChange, which reads that channel's code into the parameter.
 * The parameter is stored in controls under the unit id, selector and channel 0, and each
 * direction is wired only when a unit (and, for reading, a synchroniser) is given.
 */
#include "Device/USB/Vex/VexDspRouterModel.h"

#include "Device/USB/Common/CodedLookupDescription.h"
#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"

namespace IDs = shared::IDs;

namespace
{
// Control selector of the router unit's per-channel source; handleChange reacts only to this
// selector on channel 0.
constexpr uint8_t sourceSelector = 6;

/** The code that routes nothing to a processor channel (the channels a stereo bus leaves). */
constexpr uint8_t unusedChannel = 126;

// sendSource treats codes from here to lastMixBus as a stereo bus once the low bit is masked off.
constexpr uint8_t firstMixBus = 58;
constexpr uint8_t lastMixBus = 125;
} // namespace

VexDspRouterModel::VexDspRouterModel (UacLib::UacAudioUnitBase* routerUnit, juce::ValueTree& parent,
                                      shared::ValueModelService& service, UacLib::UacStateSynchroniser* synchroniser)
    : unit (routerUnit)
    , unitId (routerUnit != nullptr ? routerUnit->getId() : 0)
{
    const auto sourceModel = createInputSourceValueModel (service);

    juce::ValueTree router (IDs::Router);
    router.setProperty (IDs::key, 0, nullptr).setProperty (IDs::name, IDs::DspRouter, nullptr);

    auto source = std::make_unique<shared::ParameterModel<int>> (router, sourceModel, IDs::source);

    // Without a unit the parameter still sits in the tree, but edits reach no device.
    if (unit != nullptr)
        source->onChange = [this] (int value) { sendSource (value); };

    controls[ControlKey::uac (unitId, sourceSelector, 0)] = std::move (source);

    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (unitId, 1, {sourceSelector},
                                             [this] (UacLib::UacUnitControlId id) { handleChange (id); });

    parent.appendChild (router, nullptr);
}

VexDspRouterModel::~VexDspRouterModel() = default;

std::shared_ptr<shared::ValueModel> VexDspRouterModel::createInputSourceValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (CodedLookupDescription::make (
        {{0, "USB"}, {26, "ADAT"}, {42, "DANTE"}, {58, "Mixer - Main"}, {60, "Mixer - Cue A"}, {62, "Mixer - Cue B"}}));
}

void VexDspRouterModel::sendSource (int value)
{
    // A block's codes are consecutive: USB, ADAT and DANTE fill all 16 processor channels, a
    // stereo bus only the first two.
    const auto masked = value & 0xFE;
    // Masking first means an odd code such as 59 tests as 58, so it still counts as a bus.
    const bool mixBus = masked >= firstMixBus && masked <= lastMixBus;
    auto code = (uint8_t) (value & 0xFF);

    // Example: ADAT (26) sends 26 to 41 on channels 0 to 15, while Cue A (60) sends 60 and 61 to
    // channels 0 and 1 and unusedChannel to channels 2 to 15.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const bool direct = channel < 2 || !mixBus;
        UsbErrorLog::check (
            unit->sendSetCurRequest ((char) sourceSelector, (char) channel, direct ? code : unusedChannel), __FILE__,
            __LINE__);

        // Only direct channels advance the code, so a bus's two channels get consecutive codes and
        // the rest all get the same unused code.
        if (direct)
            ++code;
    }
}

void VexDspRouterModel::handleChange (UacLib::UacUnitControlId id)
{
    // Channel 0 carries the block's first code; the other channels follow from it.
    if (id.controlSelector != sourceSelector || id.channel != 0)
        return;

    const auto found = controls.find (ControlKey::uac (unitId, sourceSelector, 0));

    if (found != controls.end())
        UacControlReader::readThenApply<int> (
            unit, sourceSelector, 0, UacControlReader::fourBytes, *found->second, [] (int raw) { return raw; },
            __FILE__, __LINE__);
}
