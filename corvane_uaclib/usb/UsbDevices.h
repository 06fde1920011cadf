#pragma once

#include "usb/UsbBusWatcher.h"
#include "usb/UsbDevice.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace UacLib
{
class UsbDeviceImplBase;

/** The process-wide list of attached USB devices (every vendor), in order of discovery, and the
    listeners that hear arrivals and removals.

    Arrivals, removals and listener calls happen on the message thread. Lookups may come from
    any thread: the list is guarded by a lock, and a handle stays valid until the message thread
    removes it. */
class UsbDevices : public juce::DeletedAtShutdown
{
public:
    /** Receives arrivals and removals on the message thread. The device is valid during both
        calls. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceAdded (UsbDevice*) = 0;
        virtual void deviceRemoved (UsbDevice*) = 0;
    };

    /** The list, created on first call with the libusb watcher; the devices found by its first
        scan are in place when it returns. Deleted at application shutdown. */
    static UsbDevices* getInstance();

    /** A list fed by `watcher` (null: only what addDevice brings), for tests and tools. */
    explicit UsbDevices (std::unique_ptr<UsbBusWatcher> watcher);
    ~UsbDevices() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Calls deviceAdded / deviceRemoved on every listener. */
    void deviceAdded (UsbDevice*);
    void deviceRemoved (UsbDevice*);

    juce::StringArray getDeviceNames() const;
    int getDeviceCount() const;
    UsbDevice* getDeviceAtIndex (int index) const;
    juce::Array<UsbDevice*> getDevices() const;
    juce::Array<UsbDevice*> getDevices (uint16_t vid, uint16_t pid) const;

    /** The devices whose product name equals `productName` exactly. */
    juce::Array<UsbDevice*> getDevices (const juce::String& productName) const;

    /** Appends a device handle (taking ownership) and announces it to the listeners. Returns
        its facade. Called by bus watchers and simulators on the message thread. */
    UsbDevice* addDevice (std::unique_ptr<UsbDeviceImplBase> device);

    /** Announces the removal of a listed device to the listeners, logs "Removed: " and its
        product name, then takes it out of the list and destroys it. A pointer that is not
        listed (one removed already, for example) is ignored without being read. */
    void removeDevice (UsbDevice* device);

    /** Whether `device` is a listed handle; the pointer is only compared, never read, so a
        stale one is safe to ask about. */
    bool contains (const UsbDevice* device) const;

private:
    UsbDeviceImplBase* findListed (const UsbDevice* device) const;
    juce::Array<UsbDevice*> filtered (const std::function<bool (UsbDevice&)>& keep) const;

    juce::CriticalSection lock;
    juce::OwnedArray<UsbDeviceImplBase> devices;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<UsbBusWatcher> watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDevices)
};
} // namespace UacLib
