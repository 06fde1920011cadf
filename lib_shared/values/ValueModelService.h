#pragma once

#include "values/ValueModelFactory.h"
#include "values/ValueModelRepository.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shared
{
/** The value models of one device with their `VMs` description tree. The device service builds
    the models and publishes the tree; a receiving program rebuilds the same models, with the
    same ids, from the received tree in child order. Message thread only.
*/
class ValueModelService
{
public:
    /** An empty service; the factory must outlive it. */
    explicit ValueModelService (ValueModelFactory& factory);

    /** A new shared service. */
    static std::shared_ptr<ValueModelService> make (ValueModelFactory& factory);

    /** Builds the model of a description, appends the description to `VMs` when it has no
        parent, and stores the model; empty when no strategy builds the description's type. */
    std::shared_ptr<ValueModel> createValueModel (const juce::ValueTree& vm);

    /** Removes the description with that explicit `vmId` and its model. */
    void removeValueModel (const int& id);

    /** The model with that id, or an empty pointer. */
    std::shared_ptr<ValueModel> getValueModel (const int& id) const;

    /** Forgets every model, restarts the automatic ids and starts a new, empty `VMs` tree. */
    void clearAllValueModels();

    /** The `VMs` tree (a shared handle, not a copy). */
    juce::ValueTree getDescriptions() const;

private:
    juce::ValueTree descriptions;
    ValueModelFactory& factory;
    ValueModelRepository repository;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueModelService)
};
} // namespace shared
