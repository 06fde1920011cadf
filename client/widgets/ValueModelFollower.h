#pragma once

#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

/** Builds the client's value models from the `VMs` of the shown device, as
    ValueModelManager::rebuild does, and keeps them in step with it: a description the device service appends is built
   into a model (an explicit `vmId` replaces the model filed there; one without gets the next automatic id, as at the
   service, whose automatic models are never removed), a removed description takes its model with it, and a whole `VMs`
   added or removed rebuilds them all. Each change is reported through the service's listeners, so that widgets holding
   a model take the new one; nothing else of the client is rebound. Message thread only. */
class ValueModelFollower : private juce::ValueTree::Listener
{
public:
    /** Rebuilds the models of `service` from `device` (any tree but a `Device` only clears them)
        and follows the device's `VMs` from then on. */
    ValueModelFollower (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> service);
    ~ValueModelFollower() override;

private:
    /** A description of the device's `VMs`, the service's copy of it and the model built. */
    struct Entry
    {
        juce::ValueTree published, copy;
        std::shared_ptr<shared::ValueModel> model;
    };

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    void add (const juce::ValueTree& description);
    void remove (const juce::ValueTree& description);
    void buildAll();
    void rebuildAll();

    juce::ValueTree device;
    juce::ValueTree models;
    std::shared_ptr<shared::ValueModelService> service;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueModelFollower)
};
