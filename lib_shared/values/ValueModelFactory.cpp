/*
 * Chooses the strategy registered for a description's type and lets it build the model, then
 * copies the description's valType and explicit vmId onto it.
 */
#include "values/ValueModelFactory.h"

#include "model/IDs.h"

namespace shared
{
void ValueModelFactory::addStrategy (std::shared_ptr<IValueModelFactory> strategy)
{
    jassert (strategy != nullptr);

    if (strategy != nullptr)
        strategies[strategy->getType()] = std::move (strategy);
}

std::shared_ptr<ValueModel> ValueModelFactory::create (const juce::ValueTree& vm) const
{
    auto found = strategies.find (vm.getProperty (IDs::type).toString());

    if (found == strategies.end())
        return {};

    auto model = found->second->create (vm);

    if (model == nullptr)
        return {};

    model->valType = vm.getProperty (IDs::valType);

    // Without a vmId the model keeps -1, which ValueModelRepository::add replaces with an
    // automatic id.
    if (vm.hasProperty (IDs::vmId))
        model->vmId = (int) vm.getProperty (IDs::vmId);

    return model;
}
} // namespace shared
