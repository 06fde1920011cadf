#include "ControlSurfaceAdapter.h"

#include "EuconFactory.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

ControlSurfaceAdapter::ControlSurfaceAdapter (shared::CommandManager* commands, const juce::ValueTree& devicesTree,
                                              juce::File resourcesFolder)
    : commandManager (commands)
    , lookupStrategy (std::make_shared<shared::LookupTableValueModelFactory>())
    , rangeStrategy (std::make_shared<shared::RangeValueModelFactory>())
    , valueModels (
          [this]
          {
              // The strategies are in place before the filter reports the devices already present.
              factory.addStrategy (lookupStrategy);
              factory.addStrategy (rangeStrategy);
              return shared::ValueModelService::make (factory);
          }())
    , controller (commands, std::move (resourcesFolder))
    , filter (
          devicesTree, {{(juce::uint16) EuconFactory::flagshipProductId, 0x6B3E}},
          [this] (const juce::ValueTree& device) { deviceAdded (device); },
          [this] (const juce::ValueTree& device) { deviceRemoved (device); })
{
}

ControlSurfaceAdapter::~ControlSurfaceAdapter() = default;

void ControlSurfaceAdapter::deviceAdded (const juce::ValueTree& device)
{
    if (controller.isDisabled())
        return;

    // The node stays with the device it was built from, and so do the models its controls use.
    const auto published = controller.getPublishedDevice ((int) device.getProperty (shared::IDs::pid));

    if (published.isValid() && !EuconController::isSameDevice (published, device))
        return;

    // Replayed in child order into a cleared service, the descriptions get the ids that the
    // device's own service gave them, so every param's "key" finds its model.
    valueModels->clearAllValueModels();

    for (const auto& vm : shared::ValueTreeHelpers::getChildOfType (device, shared::IDs::VMs))
        valueModels->createValueModel (vm);

    controller.addDevice (device, valueModels);
}

void ControlSurfaceAdapter::deviceRemoved (const juce::ValueTree& device)
{
    if (controller.removeDevice (device))
        filter.rescan();
}
