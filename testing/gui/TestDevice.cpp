/*
 * Builds a device tree from DeviceTreeBuilder and a value-model service for it, creating the
 * models once in the constructor. `rebuildValueModels` must run again after the tree's VMs change.
 * The getters walk Devices, Device, State and then a section.
 */
#include "TestDevice.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"
#include "widgets/ValueModelManager.h"

namespace corvane::test
{
namespace IDs = shared::IDs;

TestDevice::TestDevice (DeviceTreeBuilder::Model model, const DeviceTreeOptions& options)
    : node (DeviceTreeBuilder::build (model, options))
{
    // Both strategies are added before the service is made from the factory, so lookup and range
    // descriptions can become models.
    factory.addStrategy (std::make_shared<shared::LookupTableValueModelFactory>());
    factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
    service = shared::ValueModelService::make (factory);
    rebuildValueModels();
}

juce::ValueTree TestDevice::getDevice() const
{
    // Only the first Devices and first Device children are followed. A missing level gives an
    // invalid tree, and the later lookups then give invalid trees too.
    return node.getChildWithName (IDs::Devices).getChildWithName (IDs::Device);
}

juce::ValueTree TestDevice::getState() const
{
    return getDevice().getChildWithName (IDs::State);
}

juce::ValueTree TestDevice::getSection (const juce::Identifier& type) const
{
    return getState().getChildWithName (type);
}

juce::ValueTree TestDevice::findParam (juce::ValueTree section, const juce::String& name)
{
    return shared::ValueTreeHelpers::getChildOfTypeAndProperty (section, IDs::param, IDs::name, name);
}

juce::ValueTree TestDevice::findIndexed (const juce::ValueTree& parent, const juce::Identifier& type, int index)
{
    // The index is compared as a var, and the first matching child wins.
    for (const auto& child : parent)
        if (child.hasType (type) && child.getProperty (IDs::index) == juce::var (index))
            return child;

    return {};
}

void TestDevice::rebuildValueModels()
{
    ValueModelManager::rebuild (*service, getDevice());
}
} // namespace corvane::test
