/*
 * Keeps a value-model service in step with the VMs child of a device tree. The constructor builds
 * one model per description; the tree listener then adds or removes one model for each description
 * added or removed, and rebuilds everything when the VMs child itself is added or removed. Each
 * entry keeps the published description, the copy handed to the service and the model made from
 * it, so that a removal hands the service back the same copy and model.
 */
#include "ValueModelFollower.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
namespace IDs = shared::IDs;

juce::ValueTree modelsOf (const juce::ValueTree& device)
{
    return shared::ValueTreeHelpers::getChildOfType (device, IDs::VMs);
}
} // namespace

ValueModelFollower::ValueModelFollower (const juce::ValueTree& deviceToFollow,
                                        std::shared_ptr<shared::ValueModelService> serviceToKeep)
    : device (deviceToFollow)
    , models (modelsOf (deviceToFollow))
    , service (std::move (serviceToKeep))
{
    jassert (service != nullptr);
    buildAll();
    device.addListener (this);
}

ValueModelFollower::~ValueModelFollower()
{
    device.removeListener (this);
}

void ValueModelFollower::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // A VMs child added to the device replaces the whole set of models.
    if (parent == device && child.hasType (IDs::VMs))
    {
        rebuildAll();
        return;
    }

    if (parent == models && models.isValid())
        add (child);
}

void ValueModelFollower::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == device && child == models)
    {
        rebuildAll();
        return;
    }

    if (parent == models && models.isValid())
        remove (child);
}

void ValueModelFollower::add (const juce::ValueTree& description)
{
    // The service is given a copy, and remove() later hands back that same copy together with its
    // model.
    auto copy = description.createCopy();
    auto model = service->addPublishedValueModel (copy);
    entries.push_back ({description, copy, std::move (model)});
}

void ValueModelFollower::remove (const juce::ValueTree& description)
{
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
    {
        if (entry->published == description)
        {
            // Copied out before erase, which destroys the entry the iterator points at.
            const auto gone = *entry;
            entries.erase (entry);
            service->removePublishedValueModel (gone.copy, gone.model);
            return;
        }
    }
}

void ValueModelFollower::buildAll()
{
    // The walk of ValueModelManager::rebuild, keeping which model each description made.
    service->clearAllValueModels();
    entries.clear();
    // Only a tree of type Device yields models; any other tree leaves the set empty.
    models = device.hasType (IDs::Device) ? modelsOf (device) : juce::ValueTree();

    for (const auto& description : models)
    {
        auto copy = description.createCopy();
        auto model = service->createValueModel (copy);
        entries.push_back ({description, copy, std::move (model)});
    }
}

void ValueModelFollower::rebuildAll()
{
    // Every model goes, reported, and the new ones come, reported: any of them may differ.
    auto gone = std::move (entries);
    entries.clear();

    for (const auto& entry : gone)
        service->removePublishedValueModel (entry.copy, entry.model);

    service->clearAllValueModels();
    models = modelsOf (device);

    for (const auto& description : models)
        add (description);
}
