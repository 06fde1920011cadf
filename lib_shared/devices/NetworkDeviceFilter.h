#pragma once

#include "devices/VidPid.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace shared
{
/** Watches a tree for `Device` trees of wanted product ids (vendor ids are not compared) and
    reports one of them to a callback: the first found, once, until it goes (an invalid tree
    reports that); only then is another one reported, or the same device when it comes back.
    Devices found meanwhile, and every other change of the tree, are not reported. A shown device
    whose every child is removed counts as gone (a device without children at first, such as
    one whose firmware is too old, is shown as it is): it is reported again, as come back, when
    it has a child again. Message thread only.
*/
class NetworkDeviceFilter : private juce::ValueTree::Listener
{
public:
    /** Starts watching `root` and reports the first match at once. */
    NetworkDeviceFilter (const juce::ValueTree& root, std::vector<VidPid> wanted,
                         std::function<void (juce::ValueTree&)> callback);

    ~NetworkDeviceFilter() override;

    /** Reports the current device again, or, without one, searches the root for the first match
        and reports it. */
    void update();

    /** The device reported last; invalid at the start and after a removal was reported. */
    juce::ValueTree getCurrentDevice() const { return currentDevice; }

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Reports the removal of a shown device that has left the tree, and the first match when
        none is shown; nothing while the shown device is still there. */
    void refresh();
    void search (juce::ValueTree tree);
    static bool matches (const juce::ValueTree& device, const VidPid& entry);
    bool isBelowRoot (juce::ValueTree tree) const;
    void reportRemoval();

    juce::ValueTree currentDevice;
    juce::ValueTree emptied; ///< a shown device that lost its last child, passed over while empty
    juce::ValueTree root;
    std::function<void (juce::ValueTree&)> callback;
    std::vector<VidPid> wanted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkDeviceFilter)
};
} // namespace shared
