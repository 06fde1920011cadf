#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace shared
{
/** One published device: the owner of its `Device` tree (name, uid and, once the device service
    has added them, pid, versions and the process-wide device key). */
class Device
{
public:
    /** Creates the tree `Device` {name, uid}. */
    Device (const juce::String& name, const juce::String& uid);
    virtual ~Device();

    /** The device's tree, published under the service's `Devices`. */
    juce::ValueTree tree;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Device)
};
} // namespace shared
