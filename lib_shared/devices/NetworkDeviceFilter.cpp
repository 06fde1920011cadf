#include "devices/NetworkDeviceFilter.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace shared
{
NetworkDeviceFilter::NetworkDeviceFilter (const juce::ValueTree& rootToWatch, std::vector<VidPid> wantedDevices,
                                          std::function<void (juce::ValueTree&)> callbackToUse)
    : root (rootToWatch)
    , callback (std::move (callbackToUse))
    , wanted (std::move (wantedDevices))
{
    jassert (callback != nullptr);
    root.addListener (this);
    update();
}

NetworkDeviceFilter::~NetworkDeviceFilter()
{
    root.removeListener (this);
}

void NetworkDeviceFilter::update()
{
    // The device reported last stays the one reported until it goes: reports of other devices
    // meanwhile (a compact beside a flagship) would rebind the whole client to each in turn.
    if (currentDevice.isValid())
    {
        if (isBelowRoot (currentDevice))
        {
            auto device = currentDevice;
            callback (device);
            return;
        }

        reportRemoval();
    }

    search (root);
}

void NetworkDeviceFilter::refresh()
{
    // Reports only a change of the shown device: every report rebinds the whole client (and
    // empties its UNDO histories), so additions and removals elsewhere (another service's device,
    // a subtree of the shown one) must not cause one.
    if (currentDevice.isValid())
    {
        if (isBelowRoot (currentDevice))
            return;

        reportRemoval();
    }

    search (root);
}

bool NetworkDeviceFilter::matches (const juce::ValueTree& device, const VidPid& entry)
{
    const auto& pid = device.getProperty (IDs::pid);
    return !pid.isVoid() && (juce::int16) (int) pid == (juce::int16) entry.productId;
}

void NetworkDeviceFilter::search (juce::ValueTree tree)
{
    if (currentDevice.isValid())
        return;

    if (tree == emptied && tree.getNumChildren() == 0)
        return;

    if (!tree.hasType (IDs::Device))
    {
        for (auto child : tree)
            search (child);

        return;
    }

    for (const auto& entry : wanted)
    {
        if (matches (tree, entry))
        {
            currentDevice = tree;
            callback (tree);
            return;
        }
    }
}

bool NetworkDeviceFilter::isBelowRoot (juce::ValueTree tree) const
{
    return tree.isValid() && ValueTreeHelpers::isWithin (tree, root);
}

void NetworkDeviceFilter::reportRemoval()
{
    currentDevice = {};
    juce::ValueTree gone;

    if (callback != nullptr)
        callback (gone);
}

void NetworkDeviceFilter::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == emptied)
        emptied = {};

    refresh();
}

void NetworkDeviceFilter::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // A device emptied by its service has nothing left to show: shown on, its views would keep
    // controls bound to trees that no longer reach the device.
    if (currentDevice.isValid() && parent == currentDevice && currentDevice.getNumChildren() == 0)
    {
        emptied = currentDevice;
        reportRemoval();
        search (root);
        return;
    }

    if (child.hasType (IDs::Device))
    {
        // Only the reported device itself counts: another device may go without taking the
        // shown one with it. Once the shown one has gone, another that is still there is shown.
        if (currentDevice.isValid() && child == currentDevice)
        {
            reportRemoval();
            search (root);
        }

        return;
    }

    // A removed subtree (a service's Devices, a whole mirror) may have held the reported device:
    // its removal is reported then.
    refresh();
}

void NetworkDeviceFilter::valueTreeRedirected (juce::ValueTree&)
{
    reportRemoval();
    search (root);
}
} // namespace shared
