#pragma once

#include "DeviceTreeBuilder.h"

#include "sync/ThrottledValueTreeSynchroniser.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace corvane::test
{
/** A device as its service holds it and a client's mirror of it, linked as the network links
    them: the service's tree is a built device tree (DeviceTreeBuilder) whose `VMs` are the
    descriptions of a value-model service of its own, as at the device service, so a test changes
    it with the service's own calls (value models created and removed, params made); every change
    travels to the mirror as the change records the service sends, and the client's edits of
    param values travel back as its link sends them. The mirror is appended to a client's
    `Nodes` tree as the first whole tree.

    The service may hold further units (addUnit()), each a `Device` of its own `key` with value
    models of its own, plugged in and unplugged as the service adds and removes a device. A unit
    is named by the number addUnit() gave it; the device built first is unit 0.

    Records are handed over by deliver(), on the message thread; property records, which the
    synchronisers send from their own timer threads, are flushed first. Message thread only. */
class MirroredDevice
{
public:
    explicit MirroredDevice (DeviceTreeBuilder::Model model, const DeviceTreeOptions& options = {});
    ~MirroredDevice();

    /** Appends the mirror of the service's whole tree to `nodes` and starts the link. */
    void publishTo (juce::ValueTree nodes);

    /** Applies every record sent so far, both ways, until none is left. */
    void deliver();

    /** Builds a further unit, unplugged; its options should give it a `key` of its own. */
    int addUnit (DeviceTreeBuilder::Model model, const DeviceTreeOptions& options);

    /** The service appends the unit's `Device` to its `Devices`, as it does for a device found. */
    void plugIn (int unit);

    /** The service removes the unit's `Device`, as it does for a device unplugged. */
    void unplug (int unit);

    /** The service's `Node`, a unit's `Device` and the named child of its `State`. */
    juce::ValueTree getServiceNode() const { return serviceNode; }
    juce::ValueTree getServiceDevice (int unit = 0) const;
    juce::ValueTree getServiceSection (const juce::Identifier& type, int unit = 0) const;

    /** The client's mirror of the `Node` (valid once published) and of a unit's `Device`. */
    juce::ValueTree getMirror() const { return mirror; }
    juce::ValueTree getMirroredDevice (int unit = 0) const;

    /** A unit's value models, whose descriptions are its `Device`'s `VMs`. */
    shared::ValueModelService& getServiceModels (int unit = 0) { return *units[(size_t) unit].models; }

private:
    /** Buffers one direction's link has sent and not yet delivered. */
    struct Link
    {
        juce::CriticalSection lock;
        std::vector<juce::MemoryBlock> buffers;

        void add (const void* data, size_t size);
        std::vector<juce::MemoryBlock> take();
    };

    /** A device of the service and its value models. */
    struct Unit
    {
        juce::ValueTree device;
        std::shared_ptr<shared::ValueModelService> models;
    };

    bool deliverOnce();
    Unit makeUnit (const juce::ValueTree& device);

    juce::ValueTree serviceNode, mirror;
    shared::ValueModelFactory factory;
    std::vector<Unit> units;
    Link toClient, toService;
    std::unique_ptr<shared::ThrottledValueTreeSynchroniser> serviceSide, clientSide;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirroredDevice)
};
} // namespace corvane::test
