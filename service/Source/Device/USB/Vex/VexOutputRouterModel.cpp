/*
 * Models the device's output routing as a value tree: a master output selector, with a nested
 * headphone router holding one stereo source per headphone output, all bound to selector 6 of one
 * router unit. The constructor builds the parameters, keys them in `controls` by unit, selector
 * and channel, and wires their `onChange` writes when a unit exists. When the synchroniser also
 * exists, it reads the three controls once and registers `handleChange` for later reports. Client
 * changes go out through `onChange` or `sendHeadphoneSource`. Device reports come back through
 * `handleChange`, which stores them silently.
 */
#include "Device/USB/Vex/VexOutputRouterModel.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"

namespace IDs = shared::IDs;

namespace
{
// Every route lives on this one selector; the channel tells the master (0) from the headphone
// pairs, which are addressed by their left channel.
constexpr uint8_t sourceSelector = 6;
constexpr uint8_t masterChannel = 0;
} // namespace

// Keys are headphone source indices 0 to 9, in the order of the lookup labels; values are
// left-channel codes. `handleChange` searches this map in reverse, so if two sources shared a
// code, the later key would win.
const std::map<int, int> VexOutputRouterModel::_headphoneRoutingSource{{0, 0},  {1, 16}, {2, 18}, {3, 80}, {4, 82},
                                                                       {5, 84}, {6, 48}, {7, 60}, {8, 32}, {9, 44}};

// With a null unit, `unitId` is 0 and the keys below are still built with it, so the tree and
// parameters exist but nothing is sent or read.
VexOutputRouterModel::VexOutputRouterModel (UacLib::UacAudioUnitBase* routerUnit, juce::ValueTree& parent,
                                            shared::ValueModelService& service,
                                            UacLib::UacStateSynchroniser* synchroniser)
    : outputRouter (IDs::Router)
    , unit (routerUnit)
    , unitId (routerUnit != nullptr ? routerUnit->getId() : 0)
{
    // The outer router gets key 1 and the nested headphone router key 0.
    outputRouter.setProperty (IDs::key, 1, nullptr).setProperty (IDs::name, IDs::OutputRouter, nullptr);
    const auto masterModel = createMasterOutputSelectorValueModel (service);
    const auto headphoneModel = createHpOutputSelectorValueModel (service);

    auto master = std::make_unique<shared::ParameterModel<int>> (outputRouter, masterModel, IDs::source);

    // Without a unit the parameter keeps client values locally only; no write is wired.
    if (unit != nullptr)
        master->onChange = [this] (int value)
        {
            // The master value goes to the device unchanged, unlike headphone sources, which are
            // translated through `_headphoneRoutingSource`.
            UsbErrorLog::check (unit->sendSetCurRequest ((char) sourceSelector, (char) masterChannel, value), __FILE__,
                                __LINE__);
        };

    // `controls` owns the parameter, and this key is the one `handleChange` builds from a report
    // to find it.
    controls[ControlKey::uac (unitId, sourceSelector, masterChannel)] = std::move (master);

    juce::ValueTree headphoneRouter (IDs::Router);
    headphoneRouter.setProperty (IDs::key, 0, nullptr).setProperty (IDs::name, IDs::HeadphoneRouter, nullptr);

    // Both headphone parameters share `headphoneRouter` and `headphoneModel`; each lambda captures
    // its own left channel by value.
    for (const auto leftChannel : {firstHeadphoneChannel, secondHeadphoneChannel})
    {
        auto headphone = std::make_unique<shared::ParameterModel<int>> (headphoneRouter, headphoneModel, IDs::source);

        if (unit != nullptr)
            headphone->onChange = [this, leftChannel] (int value) { sendHeadphoneSource (leftChannel, value); };

        controls[ControlKey::uac (unitId, sourceSelector, leftChannel)] = std::move (headphone);
    }

    // The headphone router is nested before `outputRouter` is attached to `parent`.
    outputRouter.appendChild (headphoneRouter, nullptr);

    // The three controls are read here; the synchroniser only forwards later reports.
    if (unit != nullptr && synchroniser != nullptr)
    {
        // Reading before registering the handler fills the parameters with the device's current
        // routes.
        for (const auto channel : {masterChannel, firstHeadphoneChannel, secondHeadphoneChannel})
            handleChange ({unitId, channel, sourceSelector});

        synchroniser->addStateChangeHandler (unitId, 0, {sourceSelector},
                                             [this] (UacLib::UacUnitControlId id) { handleChange (id); });
    }

    parent.appendChild (outputRouter, nullptr);
}

VexOutputRouterModel::~VexOutputRouterModel() = default;

std::shared_ptr<shared::ValueModel>
VexOutputRouterModel::createMasterOutputSelectorValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::lookup ({"STEREO 1", "STEREO 2", "SURROUND", "AES"}));
}

std::shared_ptr<shared::ValueModel>
VexOutputRouterModel::createHpOutputSelectorValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (
        ValueModelDescription::lookup ({"USB L+R", "USB 17+18", "USB 19+20", "Mixer - Main", "Mixer - Cue 1",
                                        "Mixer - Cue 2", "Optical 1+2", "Optical 13+14", "Dante 1+2", "Dante 13+14"}));
}

// Needs a non-null `unit`; the constructor wires this call only when one exists.
void VexOutputRouterModel::sendHeadphoneSource (uint8_t leftChannel, int source)
{
    // Looked up, never inserted: a source without a code sends nothing rather than code 0.
    const auto found = _headphoneRoutingSource.find (source);

    if (found == _headphoneRoutingSource.end())
    {
        juce::Logger::writeToLog ("HP" + juce::String (leftChannel - firstHeadphoneChannel) +
                                  " source without a device code: " + juce::String (source));
        return;
    }

    // For example, source 1 finds code 16, so channel 17 is set to 16 and channel 18 to 17. The
    // two requests are independent, so the right channel is still written if the left write fails;
    // each failure is logged by `UsbErrorLog::check`.
    const auto code = found->second;
    UsbErrorLog::check (unit->sendSetCurRequest ((char) sourceSelector, (char) leftChannel, code), __FILE__, __LINE__);
    UsbErrorLog::check (unit->sendSetCurRequest ((char) sourceSelector, (char) (leftChannel + 1), code + 1), __FILE__,
                        __LINE__);
}

void VexOutputRouterModel::handleChange (UacLib::UacUnitControlId id)
{
    // Only channels 0, 17 and 19 are keyed, so reports about the right channels 18 and 20 end
    // here.
    const auto found = controls.find (ControlKey::uac (unitId, id.controlSelector, id.channel));

    if (found == controls.end())
        return;

    // The key used above keeps the full channel, but the read and the comparisons below use only
    // its low byte.
    const auto channel = (uint8_t) (id.channel & 0xFF);
    const auto value =
        UacControlReader::read (unit, id.controlSelector, channel, UacControlReader::fourBytes, __FILE__, __LINE__);

    // A failed read leaves the parameter at its last value.
    if (!value)
        return;

    if (channel == masterChannel)
    {
        found->second->setValue (*value, shared::ParameterModelBase::silent);
        juce::Logger::writeToLog ("Master Output: " + juce::String (*value));
        return;
    }

    // The logged index is the channel minus 17, so the second output logs as HP2, matching the
    // send log.
    juce::Logger::writeToLog ("HP" + juce::String (channel - firstHeadphoneChannel) +
                              " source:" + juce::String (*value));

    // Device codes are mapped back to source indices; a code absent from the table leaves the
    // parameter unchanged.
    for (const auto& [source, code] : _headphoneRoutingSource)
        if (code == *value)
            found->second->setValue (source, shared::ParameterModelBase::silent);
}
