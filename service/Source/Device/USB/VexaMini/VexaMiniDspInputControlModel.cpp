/*
 * Builds the compact device's `MasterInput` node with mono and polarity switches, both on the
 * shared on/off value model. Each switch writes its value as a float to vendor type 5, instance 0,
 * under its own parameter id. Both are bound through the control map, so they are read once at
 * construction and again whenever the device reports them. A master volume range is also
 * registered, but no parameter uses it.
 */
#include "Device/USB/VexaMini/VexaMiniDspInputControlModel.h"

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"

namespace IDs = shared::IDs;

namespace
{
// Vendor control address of the master input, with one parameter id per switch.
constexpr uint8_t masterType = 5;
constexpr uint8_t masterInstance = 0;
constexpr uint8_t monoId = 10;
constexpr uint8_t polarityId = 11;
} // namespace

VexaMiniDspInputControlModel::VexaMiniDspInputControlModel (juce::ValueTree& parent, shared::ValueModelService& service,
                                                            CorvaneDeviceControlsManager* controlsManager,
                                                            CorvaneDeviceSynchroniser* synchroniser)
    : masterInput (IDs::MasterInput)
    , controls (*controlsManager, *synchroniser)
{
    // The result is discarded; it is called only so that the range is registered with the service.
    createVolumeValueModel (service);
    const auto onOff = service.getValueModel (UsbDeviceInterface::onOffValueModelId);
    parent.appendChild (masterInput, nullptr);

    auto mono = std::make_unique<shared::ParameterModel<int>> (masterInput, onOff, IDs::mono);
    auto polarity = std::make_unique<shared::ParameterModel<int>> (masterInput, onOff, IDs::polarity);

    // Picks each switch's parameter id by comparing pointers, so both handlers write to the same
    // type and instance.
    for (auto* parameter : {mono.get(), polarity.get()})
    {
        const auto id = parameter == mono.get() ? monoId : polarityId;
        // Captures the raw manager pointer, so the manager has to outlive these parameters; 0 or 1
        // is sent as 0.0 or 1.0.
        parameter->onChange = [controlsManager, id] (int value)
        { controlsManager->setParameterValue (masterType, masterInstance, id, (float) value); };
    }

    // Bound after `onChange` is set; the initial read is applied silently, so it does not write
    // the value back to the device.
    controls.bind (masterType, masterInstance, monoId, std::move (mono),
                   controls.truthRead (masterType, masterInstance, monoId));
    controls.bind (masterType, masterInstance, polarityId, std::move (polarity),
                   controls.truthRead (masterType, masterInstance, polarityId));
}

std::shared_ptr<shared::ValueModel>
VexaMiniDspInputControlModel::createVolumeValueModel (shared::ValueModelService& service)
{
    // Ranges from -127 to 0 dB in 0.1 dB steps with skew 4 and a default of -127.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -127.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, -127.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::skew, 4.0},
                                                                         {IDs::displayUnit, "dB"}}));
}
