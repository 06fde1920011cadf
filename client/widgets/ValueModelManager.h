#pragma once

#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The client's value models of one device: a factory with the lookup-table and range kinds and
    the service built from it, rebuilt from the device's `VMs` on every device update.

    The descriptions a device publishes mostly carry no `vmId`: the service files those under
    automatic ids in creation order, the same order in which the device service created them, so
    the rebuild must walk `VMs` in child order. rebuild() is that one rule for every caller.
    Message thread only. */
class ValueModelManager
{
public:
    ValueModelManager();

    std::shared_ptr<shared::ValueModelService> getValueModelService() const { return service; }

    /** Rebuilds the models from a `Device` tree; any other tree only clears them. */
    void deviceUpdate (const juce::ValueTree& deviceTree);

    /** Clears `service` and, for a `Device` tree, creates one model per child of its first `VMs`
        child, in child order (from copies, so the service keeps descriptions of its own). */
    static void rebuild (shared::ValueModelService& service, const juce::ValueTree& deviceTree);

private:
    shared::ValueModelFactory factory;
    std::shared_ptr<shared::ValueModelService> service;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueModelManager)
};
