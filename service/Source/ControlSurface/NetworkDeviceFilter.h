#pragma once

#include "devices/VidPid.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

/** The control-surface bridge's watcher of the service's "Devices" tree: it reports every "Device"
    of a wanted product id that has its "State", at construction and again after every child
    added anywhere below the tree, and reports every "Device" with a "pid" that leaves the tree.
    Only product ids are compared; vendor ids are carried but not tested. Unlike
    shared::NetworkDeviceFilter it remembers nothing between scans. Message thread only.
*/
class NetworkDeviceFilter : private juce::ValueTree::Listener
{
public:
    using Callback = std::function<void (const juce::ValueTree&)>;

    /** Starts watching `tree` and reports the matching devices already in it. */
    NetworkDeviceFilter (const juce::ValueTree& tree, std::vector<shared::VidPid> ids, Callback onAdded,
                         Callback onRemoved);

    ~NetworkDeviceFilter() override;

    /** Reports every matching device of the tree again. */
    void rescan();

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    void scan (const juce::ValueTree& node);
    void report (const juce::ValueTree& device);

    juce::ValueTree tree;
    Callback onAdded, onRemoved;
    std::vector<shared::VidPid> ids;
    bool scanning = false;
    bool scanAgain = false;

    JUCE_DECLARE_NON_COPYABLE (NetworkDeviceFilter)
};
