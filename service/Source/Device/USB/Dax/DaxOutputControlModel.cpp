/*
 * Supplies the output node's Layout to the shared channel model and registers its volume range.
 */
#include "Device/USB/Dax/DaxOutputControlModel.h"

#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

namespace
{
const DaxChannelControlModel::Layout& outputLayout()
{
    // Fields in Layout order: Outputs node, Volume on selector 0, mute switch on selector 1,
    // handler selectors 0 to 2 and the range factory, built once on first call.
    static const DaxChannelControlModel::Layout layout{
        IDs::Outputs, "Volume", 0, IDs::mute, 1, {0, 1, 2}, &DaxOutputControlModel::createVolumeValueModel};
    return layout;
}
} // namespace

DaxOutputControlModel::DaxOutputControlModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent,
                                              shared::ValueModelService& service, int meterGroupId,
                                              UacLib::UacStateSynchroniser* synchroniser)
    : DaxChannelControlModel (outputLayout(), unit, parent, service, meterGroupId, synchroniser)
{
}

std::shared_ptr<shared::ValueModel> DaxOutputControlModel::createVolumeValueModel (shared::ValueModelService& service)
{
    // Unlike the mic gain range, this one carries skew 4.0, listed before displayUnit; 0.2 dB
    // steps over -127 to 0 give 636 values.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -127.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, -127.0},
                                                                         {IDs::interval, 0.2},
                                                                         {IDs::skew, 4.0},
                                                                         {IDs::displayUnit, "dB"}}));
}
