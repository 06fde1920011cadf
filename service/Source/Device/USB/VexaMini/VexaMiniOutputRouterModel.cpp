/*
 * Builds the "Output Router" node with a STEREO/2.1 source parameter and binds it to one device
 * selector address. The change handler turns the lookup index into one of two device codes. The
 * control map's low-byte read, passed through a decoder, turns the device's report back into the
 * index at the same address.
 */
#include "Device/USB/VexaMini/VexaMiniOutputRouterModel.h"

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"

namespace IDs = shared::IDs;

namespace
{
// Vendor address of the master output selector: type 3, instance 2, parameter 0.
constexpr uint8_t selectorType = 3;
constexpr uint8_t selectorInstance = 2;
constexpr uint8_t selectorId = 0;
// These are the device codes for the two modes. The writer and the decoder both depend on these
// two values and must stay in step with each other.
constexpr int stereoPlusSubCode = 13;
constexpr int stereoCode = 17;
} // namespace

VexaMiniOutputRouterModel::VexaMiniOutputRouterModel (juce::ValueTree& parent, shared::ValueModelService& service,
                                                      CorvaneDeviceControlsManager* controlsManager,
                                                      CorvaneDeviceSynchroniser* synchroniser)
    : router (IDs::Router)
    , controls (*controlsManager, *synchroniser)
{
    // Key 1 sets this router apart from the DSP router, which uses key 0.
    router.setProperty (IDs::key, 1, nullptr).setProperty (IDs::name, IDs::OutputRouter, nullptr);
    const auto lookup = createMasterOutputSelectorValueModel (service);

    auto source = std::make_unique<shared::ParameterModel<int>> (router, lookup, IDs::source);
    // Only the low byte is tested. An index of 1 (or 257) sends 13, and every other value,
    // including 0, sends 17.
    source->onChange = [controlsManager] (int value)
    {
        controlsManager->setParameterValue (selectorType, selectorInstance, selectorId,
                                            (value & 0xFF) == 1 ? stereoPlusSubCode : stereoCode);
    };

    // This decoder is the inverse of the writer for the two known codes. An unknown code gives no
    // value for the parameter.
    const auto decode = [] (uint8_t code) -> std::optional<int>
    {
        if (code == stereoPlusSubCode)
            return 1;

        if (code == stereoCode)
            return 0;

        return std::nullopt;
    };

    // The read-back uses the same address as the writer, so a value the device echoes is decoded
    // straight back into `Src`.
    controls.bind (selectorType, selectorInstance, selectorId, std::move (source),
                   controls.lowByteRead (selectorType, selectorInstance, selectorId, decode));
    parent.appendChild (router, nullptr);
}

std::shared_ptr<shared::ValueModel>
VexaMiniOutputRouterModel::createMasterOutputSelectorValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::lookup ({"STEREO", "2.1"}));
}
