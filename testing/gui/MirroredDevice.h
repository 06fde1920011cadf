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

    /** The service's `Node`, `Device` and the named child of its `State`. */
    juce::ValueTree getServiceNode() const { return serviceNode; }
    juce::ValueTree getServiceDevice() const;
    juce::ValueTree getServiceSection (const juce::Identifier& type) const;

    /** The client's mirror of the `Node` (valid once published). */
    juce::ValueTree getMirror() const { return mirror; }
    juce::ValueTree getMirroredDevice() const;

    /** The service's value models, whose descriptions are the service tree's `VMs`. */
    shared::ValueModelService& getServiceModels() { return *serviceModels; }

private:
    /** Buffers one direction's link has sent and not yet delivered. */
    struct Link
    {
        juce::CriticalSection lock;
        std::vector<juce::MemoryBlock> buffers;

        void add (const void* data, size_t size);
        std::vector<juce::MemoryBlock> take();
    };

    bool deliverOnce();

    juce::ValueTree serviceNode, mirror;
    shared::ValueModelFactory factory;
    std::shared_ptr<shared::ValueModelService> serviceModels;
    Link toClient, toService;
    std::unique_ptr<shared::ThrottledValueTreeSynchroniser> serviceSide, clientSide;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirroredDevice)
};
} // namespace corvane::test
