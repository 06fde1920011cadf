/*
 * Holds one simulated device at a time. selectMockDevice announces the removal of the current
 * devices, drops them, adds the mock chosen by name and then starts its meters with the manager's
 * broadcaster.
 */
#include "Device/Mock/MockDeviceManager.h"

#include "Device/Mock/VexaMiniMockDevice.h"
#include "Device/Mock/VexaMockDevice.h"

MockDeviceManager::MockDeviceManager (corvane::network::NetworkController& controller, shared::CommandManager* commands)
    : shared::DeviceManager (controller, commands)
{
}

void MockDeviceManager::selectMockDevice (const juce::String& name)
{
    // Listeners hear of each removal while the device still exists, before any is destroyed.
    for (auto& device : devices)
        for (auto* listener : listeners)
            listener->deviceRemoved (device.get());

    while (!devices.empty())
        devices.pop_back();

    std::unique_ptr<MockDevice> device;

    // Only the exact name "VEXA Mini" picks the compact mock; any other name picks the flagship
    // one.
    if (name == "VEXA Mini")
        device = std::make_unique<VexaMiniMockDevice>();
    else
        device = std::make_unique<VexaMockDevice>();

    // The raw pointer outlives the move into addDevice, so init can run once the device is
    // registered.
    auto* mock = device.get();
    addDevice (std::move (device));
    mock->init (broadcaster);
}
