/*
 * Fills the service from a device tree: the constructor registers both factory kinds before the
 * service is made, and each update clears and recreates every model.
 */
#include "ValueModelManager.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

ValueModelManager::ValueModelManager()
{
    factory.addStrategy (std::make_shared<shared::LookupTableValueModelFactory>());
    factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
    service = shared::ValueModelService::make (factory);
}

void ValueModelManager::deviceUpdate (const juce::ValueTree& deviceTree)
{
    rebuild (*service, deviceTree);
}

void ValueModelManager::rebuild (shared::ValueModelService& service, const juce::ValueTree& deviceTree)
{
    // Cleared first, so a non-Device tree leaves the service empty rather than keeping the
    // previous device's models.
    service.clearAllValueModels();

    if (!deviceTree.hasType (shared::IDs::Device))
        return;

    for (const auto& description : shared::ValueTreeHelpers::getChildOfType (deviceTree, shared::IDs::VMs))
        service.createValueModel (description.createCopy());
}
