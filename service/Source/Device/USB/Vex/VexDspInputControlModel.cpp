/*
 * Builds MasterInput with a float volume and two on/off switches, each a parameter stored in the
 * control map under the unit id, its selector and channel 0. Edits send SET CUR requests to the
 * DSP input unit. Synchroniser notifications find the control by key and read the device value
 * back, converting the volume from fixed point. A null unit leaves every parameter without a
 * device binding.
 */
#include "Device/USB/Vex/VexDspInputControlModel.h"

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
// Control selectors of the DSP input unit; all three are used on channel 0 only.
enum Selector : uint8_t
{
    volumeSelector = 2,
    monoSelector = 9,
    polaritySelector = 13
};
} // namespace

VexDspInputControlModel::VexDspInputControlModel (UacLib::UacAudioUnitBase* dspInputUnit, juce::ValueTree& parent,
                                                  shared::ValueModelService& service,
                                                  UacLib::UacStateSynchroniser* synchroniser)
    : masterInput (IDs::MasterInput)
    , unit (dspInputUnit)
    , unitId (dspInputUnit != nullptr ? dspInputUnit->getId() : 0)
{
    const auto volumeModel = createVolumeValueModel (service);
    // The on/off model is fetched from the service rather than registered here, and both switches
    // share it.
    const auto onOff = service.getValueModel (UsbDeviceInterface::onOffValueModelId);
    parent.appendChild (masterInput, nullptr);

    auto volume = std::make_unique<shared::ParameterModel<float>> (masterInput, volumeModel, IDs::volume);

    if (unit != nullptr)
        volume->onChange = [this] (float db)
        {
            // The dB value is converted to the device's fixed-point form before it is sent on
            // channel 0.
            UsbErrorLog::check (unit->sendSetCurRequest ((char) volumeSelector, 0, FixedPointValue::toDevice (db)),
                                __FILE__, __LINE__);
        };

    controls[ControlKey::uac (unitId, volumeSelector, 0)] = std::move (volume);
    addSwitch (IDs::mono, monoSelector, onOff);
    addSwitch (IDs::polarity, polaritySelector, onOff);

    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (unitId, 1, {volumeSelector, monoSelector, polaritySelector},
                                             [this] (UacLib::UacUnitControlId id) { handleChange (id); });
}

VexDspInputControlModel::~VexDspInputControlModel() = default;

std::shared_ptr<shared::ValueModel> VexDspInputControlModel::createVolumeValueModel (shared::ValueModelService& service)
{
    // The default equals the minimum, so a fresh volume starts at -127 dB.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -127.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, -127.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::skew, 4.0},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

void VexDspInputControlModel::addSwitch (const juce::String& name, uint8_t selector,
                                         const std::shared_ptr<shared::ValueModel>& onOff)
{
    auto parameter = std::make_unique<shared::ParameterModel<int>> (masterInput, onOff, name);

    if (unit != nullptr)
        parameter->onChange = [this, selector] (int value)
        { UsbErrorLog::check (unit->sendSetCurRequest ((char) selector, 0, value != 0 ? 1 : 0), __FILE__, __LINE__); };

    controls[ControlKey::uac (unitId, selector, 0)] = std::move (parameter);
}

void VexDspInputControlModel::handleChange (UacLib::UacUnitControlId id)
{
    // A selector this model did not register misses the map and is ignored.
    const auto found = controls.find (ControlKey::uac (unitId, id.controlSelector, id.channel));

    if (found == controls.end())
        return;

    // Volume is read as four bytes, but only the low 16 bits count and are taken as signed: raw
    // 0x0001FF00 keeps 0xFF00, which is -256, before fromDevice.
    if (id.controlSelector == volumeSelector)
        UacControlReader::readThenApply<float> (
            unit, volumeSelector, 0, UacControlReader::fourBytes, *found->second,
            [] (int raw) { return FixedPointValue::fromDevice ((int16_t) (raw & 0xFFFF)); }, __FILE__, __LINE__);
    else
        UacControlReader::readThenApply<int> (
            unit, id.controlSelector, 0, UacControlReader::oneByte, *found->second, [] (int raw) { return raw; },
            __FILE__, __LINE__);
}
