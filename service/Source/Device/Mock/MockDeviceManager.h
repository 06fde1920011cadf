#pragma once

#include "devices/DeviceManager.h"

/** A device manager for working without hardware: it holds one simulated device at a time,
    chosen by name. */
class MockDeviceManager : public shared::DeviceManager
{
public:
    MockDeviceManager (corvane::network::NetworkController& controller, shared::CommandManager* commands);

    /** Nothing to discover. */
    void init() override {}

    /** Replaces every device by one mock: the compact mock for "VEXA Mini" exactly, otherwise the
        flagship mock. */
    void selectMockDevice (const juce::String& name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MockDeviceManager)
};
