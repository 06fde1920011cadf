/*
 * Owns the devices as unique_ptrs in the order they were added and reports changes through notify,
 * which iterates over a copy of the listener array. Keys come from a single static counter shared
 * by all instances. removeDevice works in three steps: it drops the device's command handlers,
 * tells the listeners, then erases the device.
 */
#include "devices/DeviceManager.h"

#include "commands/CommandManager.h"
#include "model/IDs.h"

#include <algorithm>

namespace shared
{
// The counter is only ever incremented, so the first device keyed gets 0 and the next gets 1.
int DeviceManager::nextDeviceKey = 0;

DeviceManager::DeviceManager (corvane::network::NetworkController& controller, CommandManager* commands)
    : networkController (controller)
    , broadcaster{&controller}
    , commandManager (commands)
{
}

DeviceManager::~DeviceManager()
{
    // pop_back destroys the most recently added device first, and notify is not called.
    while (!devices.empty())
        devices.pop_back();
}

void DeviceManager::addListener (Listener* listener)
{
    // A listener that is already registered is not told about the existing devices a second time.
    if (listener == nullptr || ! listeners.addIfNotAlreadyThere (listener))
        return;

    for (auto* device : getDevices())
        listener->deviceAdded (device);
}

void DeviceManager::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void DeviceManager::setDeviceKey (Device* device)
{
    // Post-increment: the device takes the counter's current value, then the counter moves on.
    if (device != nullptr)
        device->tree.setProperty (IDs::key, nextDeviceKey++, nullptr);
}

void DeviceManager::addDevice (std::unique_ptr<Device> device)
{
    if (device == nullptr)
        return;

    // A device that already has a key keeps it, and the counter does not advance.
    if (!device->tree.hasProperty (IDs::key))
        setDeviceKey (device.get());

    // The raw pointer is taken before the unique_ptr is moved into the vector.
    auto* added = device.get();
    devices.push_back (std::move (device));
    notify ([added] (Listener& l) { l.deviceAdded (added); });
}

void DeviceManager::removeDevice (Device* device)
{
    auto found = std::find_if (devices.begin(), devices.end(), [device] (const auto& d) { return d.get() == device; });

    if (found == devices.end())
        return;

    // No command may reach the device's handlers once it starts going.
    if (commandManager != nullptr && device->tree.hasProperty (IDs::key))
        commandManager->removeHandlers ((int) device->tree.getProperty (IDs::key));

    notify ([device] (Listener& l) { l.deviceRemoved (device); });

    // A listener may have changed the list; look the device up again before erasing it.
    found = std::find_if (devices.begin(), devices.end(), [device] (const auto& d) { return d.get() == device; });

    if (found != devices.end())
        devices.erase (found);
}

void DeviceManager::notify (const std::function<void (Listener&)>& call)
{
    // Listeners may remove themselves (or others) while they are told.
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            call (*listener);
}

std::vector<Device*> DeviceManager::getDevices() const
{
    std::vector<Device*> result;

    for (const auto& device : devices)
        result.push_back (device.get());

    return result;
}

void DeviceManager::log() const
{
    juce::Logger::writeToLog ("Devices:");

    // The printed number is the position in the list, not the device key.
    for (size_t i = 0; i < devices.size(); ++i)
        juce::Logger::writeToLog ("\t" + juce::String ((int) i) + " " + devices[i]->tree[IDs::name].toString());
}
} // namespace shared
