/*
 * Builds the "DSP Router" node with a single LINE/SPDIF source parameter and sends its value to
 * the device's two processor channels. The parameter is bound to the left channel's address, and
 * the control map reads that channel back into it.
 */
#include "Device/USB/VexaMini/VexaMiniDspRouterModel.h"

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"

namespace IDs = shared::IDs;

namespace
{
// Vendor address of the per-channel source setting. The channel number is used as the instance.
constexpr uint8_t sourceType = 2;
constexpr uint8_t sourceId = 0;
constexpr int channelCount = 2;
// Added to a channel's line code to get its S/PDIF code. For example, with S/PDIF, channel 0 gets
// 5 and channel 1 gets 6.
constexpr int spdifOffset = 5;
} // namespace

VexaMiniDspRouterModel::VexaMiniDspRouterModel (juce::ValueTree& parent, shared::ValueModelService& service,
                                                CorvaneDeviceControlsManager* controlsManager,
                                                CorvaneDeviceSynchroniser* synchroniser)
    : controls (*controlsManager, *synchroniser)
{
    // Created before the tree so that the parameter can be constrained to the lookup's two choices
    // from construction.
    const auto lookup = createInputSourceValueModel (service);

    juce::ValueTree router (IDs::Router);
    router.setProperty (IDs::key, 0, nullptr).setProperty (IDs::name, IDs::DspRouter, nullptr);

    auto source = std::make_unique<shared::ParameterModel<int>> (router, lookup, IDs::source);
    // Any nonzero value is taken as S/PDIF. Both channels are written on each change, even though
    // only instance 0 is read back.
    source->onChange = [controlsManager] (int value)
    {
        for (int channel = 0; channel < channelCount; ++channel)
            controlsManager->setParameterValue (sourceType, (uint8_t) channel, sourceId,
                                                value == 0 ? channel : channel + spdifOffset);
    };

    // Binding hands the parameter's ownership to the control map, which keeps it for this model's
    // lifetime.
    controls.bind (sourceType, 0, sourceId, std::move (source), controls.truthRead (sourceType, 0, sourceId));
    parent.appendChild (router, nullptr);
}

std::shared_ptr<shared::ValueModel>
VexaMiniDspRouterModel::createInputSourceValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::lookup ({"LINE", "SPDIF"}));
}
