#pragma once

#include "DeviceTreeBuilder.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <memory>

namespace corvane::test
{
/** A test device as the client holds it: the device tree of DeviceTreeBuilder and a value-model
    service rebuilt from the tree's `VMs`, the way the client's application does on every device
    update. Message thread. */
class TestDevice
{
public:
    explicit TestDevice (DeviceTreeBuilder::Model = DeviceTreeBuilder::Model::flagship, const DeviceTreeOptions& = {});

    juce::ValueTree& getNode() { return node; }
    juce::ValueTree getDevice() const;
    juce::ValueTree getState() const;

    /** The `State` child of that type, or an invalid tree. */
    juce::ValueTree getSection (const juce::Identifier& type) const;

    /** The `param` named `name` within `section`, as panels find it (the last match depth first). */
    static juce::ValueTree findParam (juce::ValueTree section, const juce::String& name);

    /** The direct child of `parent` of that type whose "index" equals `index`. */
    static juce::ValueTree findIndexed (const juce::ValueTree& parent, const juce::Identifier& type, int index);

    std::shared_ptr<shared::ValueModelService> getService() const { return service; }

    /** Clears the service and creates one model per description under the device's `VMs`. */
    void rebuildValueModels();

private:
    shared::ValueModelFactory factory;
    std::shared_ptr<shared::ValueModelService> service;
    juce::ValueTree node;
};
} // namespace corvane::test
