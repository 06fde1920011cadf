#pragma once

#include "devices/Device.h"
#include "devices/MessageBroadcaster.h"

#include <functional>
#include <memory>
#include <vector>

namespace shared
{
class CommandManager;

/** The program's list of published devices, with listeners told of every device added and
    removed, and the process-wide counter of device keys (never reused within a run). The device
    service's USB device manager and the client's network device client derive from it. Message
    thread only.
*/
class DeviceManager
{
public:
    /** Told of devices as they are added and before they are removed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A device was initialised and stored. */
        virtual void deviceAdded (Device* device) = 0;

        /** A device is about to be destroyed. */
        virtual void deviceRemoved (Device* device) = 0;
    };

    /** Keeps the controller (also as the broadcaster) and the command manager, which may be
        null. */
    DeviceManager (corvane::network::NetworkController& controller, CommandManager* commandManager);

    /** Destroys the devices, the last added first; listeners are not told. */
    virtual ~DeviceManager();

    /** Starts device discovery in subclasses; the base does nothing. */
    virtual void init() {}

    /** Adds the listener once and tells it of every device already in the list. */
    void addListener (Listener* listener);

    /** Removes the listener. */
    void removeListener (Listener* listener);

    /** Gives the device the next key of the process-wide counter, even when it has one. */
    void setDeviceKey (Device* device);

    /** Keys the device when it has no key yet, takes ownership and tells every listener. */
    void addDevice (std::unique_ptr<Device> device);

    /** The devices in the order added. */
    std::vector<Device*> getDevices() const;

    /** Writes "Devices:" and one line per device to the log. */
    void log() const;

protected:
    /** Drops the device's command handlers, tells every listener that the device goes, then
        destroys it; a device not in the list is ignored. */
    void removeDevice (Device* device);

    corvane::network::NetworkController& networkController;
    corvane::network::MessageBroadcaster broadcaster;
    CommandManager* commandManager;
    std::vector<std::unique_ptr<Device>> devices;
    juce::Array<Listener*> listeners;

private:
    /** Calls every listener registered now that is still registered when its turn comes. */
    void notify (const std::function<void (Listener&)>& call);

    static int nextDeviceKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};
} // namespace shared
