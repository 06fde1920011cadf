#pragma once

#include "EuconController.h"
#include "NetworkDeviceFilter.h"

#include "commands/CommandManager.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <memory>

/** The control-surface bridge: publishes the flagship devices of the service's "Devices" tree to
    EuCon surfaces, those present at construction and those added later, and takes a device's
    node off the surfaces when that device leaves. One node per product id: a second flagship
    waits until the first one leaves. The value models the surfaces use are rebuilt from the
    published device's own "VMs". Message thread only.
*/
class ControlSurfaceAdapter
{
public:
    /** `resourcesFolder` holds the surface layout files; by default the service bundle's
        "Contents/Resources". */
    ControlSurfaceAdapter (shared::CommandManager* commandManager, const juce::ValueTree& devicesTree,
                           juce::File resourcesFolder = EuconController::defaultResourcesFolder());

    /** Takes the devices off the surfaces and shuts the EuCon client down. */
    ~ControlSurfaceAdapter();

    /** A flagship with its "State" was reported: publishes it unless another device holds the node. */
    void deviceAdded (const juce::ValueTree& device);

    /** A device left: withdraws its node, and publishes a remaining flagship in its place. */
    void deviceRemoved (const juce::ValueTree& device);

    const EuconController& getController() const { return controller; }

    /** The value models shared by every processor and strip of the bridge. */
    std::shared_ptr<shared::ValueModelService> getValueModels() const { return valueModels; }

private:
    shared::CommandManager* const commandManager;
    shared::ValueModelFactory factory;
    std::shared_ptr<shared::LookupTableValueModelFactory> lookupStrategy;
    std::shared_ptr<shared::RangeValueModelFactory> rangeStrategy;
    std::shared_ptr<shared::ValueModelService> valueModels;
    EuconController controller;

    // Last, so that it reports the devices already present once everything else exists, and is
    // gone before the controller.
    NetworkDeviceFilter filter;

    JUCE_DECLARE_NON_COPYABLE (ControlSurfaceAdapter)
};
