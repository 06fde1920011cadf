/*
 * Holds a service-side device tree and a client mirror, joined by two synchronisers whose encoded
 * records wait in locked Link queues until deliver moves them across. The constructor builds unit
 * 0 and replaces its VMs with a value-model service's descriptions; addUnit does the same for
 * unplugged units that plugIn and unplug attach to and detach from the service's Devices.
 * publishTo must come before deliver, which otherwise does nothing. The mirror takes every service
 * change, while the service takes only property changes from the client.
 */
#include "MirroredDevice.h"

#include "model/IDs.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"

namespace corvane::test
{
namespace IDs = shared::IDs;

// Called from the synchronisers' send callbacks, possibly on their timer threads, so the lock
// guards buffers; the bytes are copied into a MemoryBlock.
void MirroredDevice::Link::add (const void* data, size_t size)
{
    const juce::ScopedLock scope (lock);
    buffers.emplace_back (data, size);
}

std::vector<juce::MemoryBlock> MirroredDevice::Link::take()
{
    const juce::ScopedLock scope (lock);
    // Swaps the queue out under the lock, leaving it empty for records sent while the caller
    // applies these.
    return std::exchange (buffers, {});
}

MirroredDevice::MirroredDevice (DeviceTreeBuilder::Model model, const DeviceTreeOptions& options)
    : serviceNode (DeviceTreeBuilder::build (model, options))
{
    // Both strategies must be registered before makeUnit, which builds each unit's service from
    // this factory.
    factory.addStrategy (std::make_shared<shared::LookupTableValueModelFactory>());
    factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
    units.push_back (makeUnit (serviceNode.getChildWithName (IDs::Devices).getChildWithName (IDs::Device)));
}

MirroredDevice::Unit MirroredDevice::makeUnit (const juce::ValueTree& device)
{
    Unit unit{device, shared::ValueModelService::make (factory)};

    // The service's own descriptions take the place of the built `VMs`, in the same order, so
    // the automatic ids are those the client gives them.
    const auto built = unit.device.getChildWithName (IDs::VMs);
    // The built VMs' position is kept so the service's descriptions go back in at the same child
    // index.
    const auto index = unit.device.indexOf (built);

    // Copies are handed to the service, so the built tree stays intact until it is removed just
    // below.
    for (const auto& description : built)
        unit.models->createValueModel (description.createCopy());

    unit.device.removeChild (built, nullptr);
    unit.device.addChild (unit.models->getDescriptions(), index, nullptr);
    return unit;
}

int MirroredDevice::addUnit (DeviceTreeBuilder::Model model, const DeviceTreeOptions& options)
{
    auto device =
        DeviceTreeBuilder::build (model, options).getChildWithName (IDs::Devices).getChildWithName (IDs::Device);
    // Detaching the Device from its freshly built Devices leaves the unit unplugged until plugIn
    // appends it to the service's Devices.
    device.getParent().removeChild (device, nullptr);
    units.push_back (makeUnit (device));
    // The result is the unit's index in units; unit 0 is the constructor's device, so the first
    // addUnit returns 1.
    return (int) units.size() - 1;
}

void MirroredDevice::plugIn (int unit)
{
    // unit must be 0 or a number addUnit returned, as it indexes units directly.
    serviceNode.getChildWithName (IDs::Devices).appendChild (getServiceDevice (unit), nullptr);
}

void MirroredDevice::unplug (int unit)
{
    serviceNode.getChildWithName (IDs::Devices).removeChild (getServiceDevice (unit), nullptr);
}

MirroredDevice::~MirroredDevice()
{
    clientSide.reset();
    serviceSide.reset();
}

juce::ValueTree MirroredDevice::getServiceDevice (int unit) const
{
    return units[(size_t) unit].device;
}

juce::ValueTree MirroredDevice::getServiceSection (const juce::Identifier& type, int unit) const
{
    return getServiceDevice (unit).getChildWithName (IDs::State).getChildWithName (type);
}

juce::ValueTree MirroredDevice::getMirroredDevice (int unit) const
{
    // Units differ by their `key`; the mirror's copy of a unit carries it.
    return mirror.getChildWithName (IDs::Devices).getChildWithProperty (IDs::key, getServiceDevice (unit)[IDs::key]);
}

void MirroredDevice::publishTo (juce::ValueTree nodes)
{
    // Meant to be called once; the mirror is a copy of the service tree at this moment, so later
    // changes reach it only through the link.
    jassert (!mirror.isValid());
    mirror = serviceNode.createCopy();
    nodes.appendChild (mirror, nullptr);

    // The service sends every change; a client sends the values its user edits, each naming the
    // param it was made on.
    serviceSide = std::make_unique<shared::ThrottledValueTreeSynchroniser> (
        serviceNode, [this] (const void* data, size_t size) { toClient.add (data, size); },
        shared::ThrottledValueTreeSynchroniser::allChanges);
    // The client side sends property changes only, with named edit targets, and the service
    // applies them with the matching propertyChangesOnly scope in deliverOnce.
    clientSide = std::make_unique<shared::ThrottledValueTreeSynchroniser> (
        mirror, [this] (const void* data, size_t size) { toService.add (data, size); },
        shared::ThrottledValueTreeSynchroniser::propertyChangesOnly,
        shared::ThrottledValueTreeSynchroniser::EditTargets::named);
}

// Stops after at most 100 rounds even if the sides keep answering each other; a round that moved
// nothing ends it early.
void MirroredDevice::deliver()
{
    // A delivery may make the other side answer (a service's params made for a client's choice).
    for (int round = 0; round < 100 && deliverOnce(); ++round)
    {
    }
}

bool MirroredDevice::deliverOnce()
{
    // Before publishTo there are no synchronisers, so nothing is delivered.
    if (serviceSide == nullptr)
        return false;

    // Flushing first puts records still waiting on the synchronisers' timers into the Links before
    // they are taken.
    serviceSide->sendPendingChanges();
    clientSide->sendPendingChanges();
    bool any = false;

    // Service records reach the mirror before client records reach the service; answers to either
    // arrive in the next round.
    for (const auto& buffer : toClient.take())
    {
        any = true;
        const auto applied = shared::ThrottledValueTreeSynchroniser::applyChange (
            mirror, buffer.getData(), buffer.getSize(), clientSide->getTreeListener());
        // Every service record must apply to the mirror in debug builds; the result of applying
        // client records to the service is not checked.
        jassert (applied);
        juce::ignoreUnused (applied);
    }

    for (const auto& buffer : toService.take())
    {
        any = true;
        shared::ThrottledValueTreeSynchroniser::applyChange (
            serviceNode, buffer.getData(), buffer.getSize(), serviceSide->getTreeListener(),
            shared::ThrottledValueTreeSynchroniser::ApplyScope::propertyChangesOnly);
    }

    // True when a record moved either way, which makes deliver run another round.
    return any;
}
} // namespace corvane::test
