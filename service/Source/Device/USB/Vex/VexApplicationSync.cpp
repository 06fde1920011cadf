#include "Device/USB/Vex/VexApplicationSync.h"

#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"

namespace IDs = shared::IDs;

VexApplicationSync::VexApplicationSync (juce::ValueTree& parent, shared::ValueModelService& service)
    : applicationSync (IDs::ApplicationSync)
{
    parent.appendChild (applicationSync, nullptr);
    const auto model = createVisibleFocusWindowValueModel (service);

    // The parameter model only creates the node: released at once, nothing in the service
    // follows the value, which the clients keep among themselves.
    const shared::ParameterModel<int> unbound (applicationSync, model, IDs::visibleFocusWindow);
}

std::shared_ptr<shared::ValueModel>
VexApplicationSync::createVisibleFocusWindowValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (
        ValueModelDescription::range ("i", {{IDs::min, 0}, {IDs::max, 2}, {IDs::defaultValue, 0}, {IDs::interval, 1}}));
}
