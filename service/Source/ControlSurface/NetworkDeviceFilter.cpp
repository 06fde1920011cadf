#include "NetworkDeviceFilter.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

NetworkDeviceFilter::NetworkDeviceFilter (const juce::ValueTree& treeToWatch, std::vector<shared::VidPid> wanted,
                                          Callback added, Callback removed)
    : tree (treeToWatch)
    , onAdded (std::move (added))
    , onRemoved (std::move (removed))
    , ids (std::move (wanted))
{
    tree.addListener (this);

    // A device published before the bridge started is reported now, not at the next change.
    rescan();
}

NetworkDeviceFilter::~NetworkDeviceFilter()
{
    tree.removeListener (this);
}

void NetworkDeviceFilter::rescan()
{
    // A report may change the tree; a change during a scan asks for one more scan, not a nested one.
    if (scanning)
    {
        scanAgain = true;
        return;
    }

    const juce::ScopedValueSetter<bool> guard (scanning, true);

    do
    {
        scanAgain = false;
        scan (tree);
    } while (scanAgain);
}

void NetworkDeviceFilter::scan (const juce::ValueTree& node)
{
    if (node.hasType (shared::IDs::Device))
    {
        report (node);
        return;
    }

    // A copy of the child list: a report may add or remove children.
    std::vector<juce::ValueTree> children (node.begin(), node.end());

    for (const auto& child : children)
        scan (child);
}

void NetworkDeviceFilter::report (const juce::ValueTree& device)
{
    const auto& pid = device.getProperty (shared::IDs::pid);

    for (const auto& entry : ids)
    {
        if (pid.isVoid() || (juce::int16) (int) pid != (juce::int16) entry.productId || !device.isValid())
            continue;

        if (shared::ValueTreeHelpers::getChildOfType (device, shared::IDs::State).isValid())
            onAdded (device);
    }
}

void NetworkDeviceFilter::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    rescan();
}

void NetworkDeviceFilter::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (shared::IDs::Device) && !child.getProperty (shared::IDs::pid).isVoid())
        onRemoved (child);
}
