#pragma once

#include "values/ValueModelFactory.h"
#include "values/ValueModelRepository.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shared
{
/** The value models of one device with their `VMs` description tree. The device service builds
    the models and publishes the tree; a receiving program rebuilds the same models, with the
    same ids, from the received tree in child order, and then follows the models the device
    service adds, replaces and removes (the follower's changes are reported to the listeners, so
    that whoever holds a model takes the new one). Message thread only.
*/
class ValueModelService
{
public:
    /** Told of a model that the follower of a published `VMs` tree added, replaced or removed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The model with that id is new, replaced or gone: fetch it again (it may be empty). */
        virtual void valueModelChanged (int id) = 0;
    };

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

    /** As createValueModel, then tells the listeners of the model's id: a description that the
        device service added to its `VMs` after publishing it. */
    std::shared_ptr<ValueModel> addPublishedValueModel (const juce::ValueTree& vm);

    /** Removes that description (a child of getDescriptions()) and the model built from it, then
        tells the listeners: a description that the device service removed. A model filed under
        the same id since (a replacement that arrived first) stays. */
    void removePublishedValueModel (const juce::ValueTree& description, const std::shared_ptr<ValueModel>& model);

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Forgets every model, restarts the automatic ids and starts a new, empty `VMs` tree. */
    void clearAllValueModels();

    /** The `VMs` tree (a shared handle, not a copy). */
    juce::ValueTree getDescriptions() const;

private:
    juce::ValueTree descriptions;
    ValueModelFactory& factory;
    ValueModelRepository repository;
    juce::Array<Listener*> listeners;

    /** Tells every listener, also when one removes itself or another while told. */
    void notify (int id);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueModelService)
};
} // namespace shared
