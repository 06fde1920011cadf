/*
 * Supplies the input node's Layout to the shared channel model and registers its mic gain range;
 * the constructor adds nothing of its own.
 */
#include "Device/USB/Dax/DaxInputControlModel.h"

#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

namespace
{
const DaxChannelControlModel::Layout& inputLayout()
{
    // Fields follow Layout's order: node type, level name, level selector 1, switch name, switch
    // selector 0, handler selectors 0 to 7 and the range factory. The static is built on the first
    // call and shared by every input model.
    static const DaxChannelControlModel::Layout layout{IDs::Inputs,
                                                       "Gain",
                                                       1,
                                                       IDs::phantomPower,
                                                       0,
                                                       {0, 1, 2, 3, 4, 5, 6, 7},
                                                       &DaxInputControlModel::createMicGainValueModel};
    return layout;
}
} // namespace

DaxInputControlModel::DaxInputControlModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent,
                                            shared::ValueModelService& service, int meterGroupId,
                                            UacLib::UacStateSynchroniser* synchroniser)
    : DaxChannelControlModel (inputLayout(), unit, parent, service, meterGroupId, synchroniser)
{
}

std::shared_ptr<shared::ValueModel> DaxInputControlModel::createMicGainValueModel (shared::ValueModelService& service)
{
    // Clients read min, max, defaultValue, interval and displayUnit in that order; with no skew,
    // 0.5 dB steps from -8 to 50 give 117 values.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -8.0},
                                                                         {IDs::max, 50.0},
                                                                         {IDs::defaultValue, -8.0},
                                                                         {IDs::interval, 0.5},
                                                                         {IDs::displayUnit, "dB"}}));
}
