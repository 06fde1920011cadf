#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class PresetManager;

/** The root of every device interface: it holds the device's preset store, which a concrete
    interface's init creates and which is destroyed last, after everything the derived classes
    hold.
*/
class DeviceInterface
{
public:
    DeviceInterface();
    virtual ~DeviceInterface();

    /** The device's presets; empty until the interface's init creates them. */
    std::unique_ptr<PresetManager> presetManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceInterface)
};
