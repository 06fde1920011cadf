#include "Device/USB/Dax/DaxOutputControlModel.h"

#include "Device/USB/Common/ValueModelDescriptions.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

namespace
{
const DaxChannelControlModel::Layout& outputLayout()
{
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
    return ValueModelDescriptions::createRange (service, {-127.0, 0.0, -127.0, 0.2, 4.0, "dB"});
}
