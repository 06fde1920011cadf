/*
 * Builds an "Inputs" tree of numChannels channel nodes and binds each channel's parameters to the
 * device's input unit. Each parameter is stored in controls under the unit id, control selector
 * and channel, and handleChange uses that key to find what to refresh when the synchroniser
 * reports a change. Writes go out from each parameter's onChange, so they exist only when a unit
 * is given. Gain and boost are converted between decibels and device values in both directions,
 * while the other switches pass their integer through unchanged.
 */
#include "Device/USB/Vex/VexInputControlModel.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"

namespace IDs = shared::IDs;

namespace
{
// Control selectors on the input unit; the same numbers form the controls keys and filter
// handleChange.
enum Selector : uint8_t
{
    gainSelector = 7,
    phantomPowerSelector = 6,
    instrumentSelector = 10,
    polaritySelector = 12,
    boostSelector = 13
};

/** 10 dB in the 1/256 dB of the device's gain controls. */
constexpr short boostOn = 2560;
} // namespace

VexInputControlModel::VexInputControlModel (UacLib::UacAudioUnitBase* inputUnit, juce::ValueTree& parent,
                                            shared::ValueModelService& service,
                                            UacLib::UacStateSynchroniser* synchroniser)
    : inputs (IDs::Inputs)
    , unit (inputUnit)
    , unitId (inputUnit != nullptr ? inputUnit->getId() : 0)
{
    // One gain range model, created once and shared by both microphone channels.
    const auto gainModel = createMicGainValueModel (service);
    parent.appendChild (inputs, nullptr);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        juce::ValueTree channelNode (IDs::Channel);
        channelNode.setProperty (IDs::index, channel, nullptr);
        inputs.appendChild (channelNode, nullptr);
        addParameters (channel, channelNode, service, gainModel);
    }

    // Channels 2 to 17 have no gain, phantom power or instrument switch: of the 90 handler runs,
    // 42 find a parameter and read it.
    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (
            unitId, numChannels,
            {gainSelector, phantomPowerSelector, instrumentSelector, polaritySelector, boostSelector},
            [this] (UacLib::UacUnitControlId id) { handleChange (id); });
}

VexInputControlModel::~VexInputControlModel() = default;

std::shared_ptr<shared::ValueModel> VexInputControlModel::createMicGainValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, 0.0},
                                                                         {IDs::max, 60.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 1.0},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

void VexInputControlModel::addParameters (int channel, juce::ValueTree& channelNode, shared::ValueModelService& service,
                                          const std::shared_ptr<shared::ValueModel>& gainModel)
{
    const auto onOff = service.getValueModel (UsbDeviceInterface::onOffValueModelId);
    const auto ch = (char) channel;

    // This lambda captures the loop's locals by reference, which holds only while addParameters
    // runs; the onChange it installs copies selector and channel so it can outlive the call.
    const auto addSwitch = [&] (const juce::String& name, uint8_t selector)
    {
        auto parameter = std::make_unique<shared::ParameterModel<int>> (channelNode, onOff, name);

        if (unit != nullptr)
            parameter->onChange = [this, selector, ch] (int value)
            { UsbErrorLog::check (unit->sendSetCurRequest ((char) selector, ch, value), __FILE__, __LINE__); };

        // The key includes the channel, so each switch type has one entry per channel.
        controls[ControlKey::uac (unitId, selector, (uint16_t) channel)] = std::move (parameter);
    };

    // Only channels below numMicChannels get these entries, so a gain, phantom power or instrument
    // report for a later channel finds nothing in handleChange and returns.
    if (channel < numMicChannels)
    {
        auto gain = std::make_unique<shared::ParameterModel<float>> (channelNode, gainModel, IDs::gain);

        if (unit != nullptr)
            gain->onChange = [this, ch] (float db)
            {
                UsbErrorLog::check (unit->sendSetCurRequest ((char) gainSelector, ch, FixedPointValue::toDevice (db)),
                                    __FILE__, __LINE__);
            };

        controls[ControlKey::uac (unitId, gainSelector, (uint16_t) channel)] = std::move (gain);
        addSwitch (IDs::phantomPower, phantomPowerSelector);
        addSwitch (IDs::instrumentSelect, instrumentSelector);
    }

    addSwitch (IDs::polarity, polaritySelector);

    auto boost = std::make_unique<shared::ParameterModel<int>> (channelNode, onOff, IDs::gainBoost);

    if (unit != nullptr)
        boost->onChange = [this, ch] (int value)
        {
            // Any non-zero value sends the full boostOn code, and off sends 0.
            const short raw = value != 0 ? boostOn : (short) 0;
            UsbErrorLog::check (unit->sendSetCurRequest ((char) boostSelector, ch, raw), __FILE__, __LINE__);
        };

    controls[ControlKey::uac (unitId, boostSelector, (uint16_t) channel)] = std::move (boost);
}

void VexInputControlModel::handleChange (UacLib::UacUnitControlId id)
{
    // A report for a selector and channel without a parameter, such as gain on channel 5, stops
    // here.
    const auto found = controls.find (ControlKey::uac (unitId, id.controlSelector, id.channel));

    if (found == controls.end())
        return;

    const auto channel = (uint8_t) (id.channel & 0xFF);
    auto& parameter = *found->second;

    switch (id.controlSelector)
    {
        case gainSelector:
            UacControlReader::readThenApply<float> (
                unit, gainSelector, channel, UacControlReader::fourBytes, parameter,
                [] (int raw) { return FixedPointValue::fromDevice (raw); }, __FILE__, __LINE__);
            break;

        case boostSelector:
            // Any positive raw value reads back as on, so 2560 or any other boost amount shows as
            // 1.
            UacControlReader::readThenApply<int> (
                unit, boostSelector, channel, UacControlReader::fourBytes, parameter,
                [] (int raw) { return raw > 0 ? 1 : 0; }, __FILE__, __LINE__);
            break;

        default:
            // Phantom power, instrument and polarity take the raw device integer as read.
            UacControlReader::readThenApply<int> (
                unit, id.controlSelector, channel, UacControlReader::fourBytes, parameter, [] (int raw) { return raw; },
                __FILE__, __LINE__);
            break;
    }
}
