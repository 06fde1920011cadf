/*
 * Pairs a repository of built models with the VMs tree of their descriptions; the published
 * variants also tell listeners of the affected id. Removal by id searches the descriptions, so
 * only models whose description carries an explicit vmId can be removed that way.
 */
#include "values/ValueModelService.h"

#include "model/IDs.h"

namespace shared
{
ValueModelService::ValueModelService (ValueModelFactory& factoryToUse)
    : descriptions (IDs::VMs)
    , factory (factoryToUse)
{
}

std::shared_ptr<ValueModelService> ValueModelService::make (ValueModelFactory& factory)
{
    return std::make_shared<ValueModelService> (factory);
}

std::shared_ptr<ValueModel> ValueModelService::createValueModel (const juce::ValueTree& vm)
{
    auto model = factory.create (vm);

    // A description that already has a parent, such as a child of a received tree, stays where it
    // is. The description is appended even when no model was built.
    if (vm.isValid() && !vm.getParent().isValid())
        descriptions.appendChild (vm, nullptr);

    if (model != nullptr)
        repository.add (model);

    return model;
}

std::shared_ptr<ValueModel> ValueModelService::addPublishedValueModel (const juce::ValueTree& vm)
{
    auto model = createValueModel (vm);

    if (model != nullptr)
        notify (model->vmId);

    return model;
}

void ValueModelService::removePublishedValueModel (const juce::ValueTree& description,
                                                   const std::shared_ptr<ValueModel>& model)
{
    descriptions.removeChild (description, nullptr);

    // A different model filed under the id means a replacement arrived first, so it and the
    // listeners are left alone.
    if (model == nullptr || repository.find (model->vmId) != model)
        return;

    const auto id = model->vmId;
    repository.remove (id);
    notify (id);
}

void ValueModelService::removeValueModel (const int& id)
{
    for (auto child : descriptions)
    {
        if (child.hasProperty (IDs::vmId) && (int) child.getProperty (IDs::vmId) == id)
        {
            repository.remove (id);
            descriptions.removeChild (child, nullptr);
            return;
        }
    }
}

void ValueModelService::notify (int id)
{
    // Iterates a copy so listeners may add or remove listeners while called; the contains check
    // skips any removed meanwhile.
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            listener->valueModelChanged (id);
}

std::shared_ptr<ValueModel> ValueModelService::getValueModel (const int& id) const
{
    return repository.find (id);
}

void ValueModelService::clearAllValueModels()
{
    repository.reset();
    // Starts a new tree rather than clearing the old one, so handles taken earlier from
    // getDescriptions keep the old children.
    descriptions = juce::ValueTree (IDs::VMs);
}

juce::ValueTree ValueModelService::getDescriptions() const
{
    return descriptions;
}
} // namespace shared
