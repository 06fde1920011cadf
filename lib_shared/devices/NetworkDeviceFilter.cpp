#include "devices/NetworkDeviceFilter.h"

#include "model/IDs.h"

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
    search (root);
}

bool NetworkDeviceFilter::matches (const juce::ValueTree& device, const VidPid& entry)
{
    const auto& pid = device.getProperty (IDs::pid);
    return !pid.isVoid() && (juce::int16) (int) pid == (juce::int16) entry.productId;
}

void NetworkDeviceFilter::search (juce::ValueTree tree)
{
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

            if (callback != nullptr)
                callback (tree);
        }
    }
}

bool NetworkDeviceFilter::isBelowRoot (juce::ValueTree tree) const
{
    while (tree.isValid() && tree != root)
        tree = tree.getParent();

    return tree.isValid();
}

void NetworkDeviceFilter::reportRemoval()
{
    currentDevice = {};
    juce::ValueTree gone;

    if (callback != nullptr)
        callback (gone);
}

void NetworkDeviceFilter::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    update();
}

void NetworkDeviceFilter::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (IDs::Device))
    {
        // Only the reported device itself counts: another device of the same product may go
        // without taking the shown one with it.
        if (currentDevice.isValid() && child == currentDevice)
            reportRemoval();

        return;
    }

    // A removed subtree (a service's Devices, a whole mirror) may have held the reported device.
    if (currentDevice.isValid() && !isBelowRoot (currentDevice))
        reportRemoval();

    update();
}

void NetworkDeviceFilter::valueTreeRedirected (juce::ValueTree&)
{
    reportRemoval();
    update();
}
} // namespace shared
