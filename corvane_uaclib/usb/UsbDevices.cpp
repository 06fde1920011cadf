#include "usb/UsbDevices.h"

#include "libusb/LibUsbBusWatcher.h"
#include "usb/UsbDeviceImplBase.h"

#include <mutex>

namespace UacLib
{
namespace
{
std::mutex instanceMutex;
UsbDevices* instance = nullptr;
} // namespace

UsbDevices* UsbDevices::getInstance()
{
    const std::lock_guard<std::mutex> guard (instanceMutex);

    if (instance == nullptr)
    {
        instance = new UsbDevices (nullptr);
        instance->watcher = std::make_unique<LibUsbBusWatcher>();
        instance->watcher->start (*instance);
    }

    return instance;
}

UsbDevices::UsbDevices (std::unique_ptr<UsbBusWatcher> busWatcher)
    : watcher (std::move (busWatcher))
{
    if (watcher != nullptr)
        watcher->start (*this);
}

UsbDevices::~UsbDevices()
{
    // The watcher goes first, so no scan posts into a list that is being torn down.
    watcher.reset();

    {
        const std::lock_guard<std::mutex> guard (instanceMutex);

        if (instance == this)
            instance = nullptr;
    }

    const juce::ScopedLock sl (lock);
    devices.clear();
}

void UsbDevices::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void UsbDevices::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void UsbDevices::deviceAdded (UsbDevice* device)
{
    // JUCE's listener loop parks its iterator's address in the list and takes it back when the
    // loop ends (unless a callback deleted the list); g++ 12 cannot follow that and reports a
    // dangling store where the loop ends the function.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call ([device] (Listener& l) { l.deviceAdded (device); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void UsbDevices::deviceRemoved (UsbDevice* device)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call ([device] (Listener& l) { l.deviceRemoved (device); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

juce::StringArray UsbDevices::getDeviceNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;

    for (auto* device : devices)
        names.add (device->getProductName());

    return names;
}

int UsbDevices::getDeviceCount() const
{
    const juce::ScopedLock sl (lock);
    return devices.size();
}

UsbDevice* UsbDevices::getDeviceAtIndex (int index) const
{
    const juce::ScopedLock sl (lock);

    if (auto* device = devices[index])
        return device->getFacade();

    return nullptr;
}

juce::Array<UsbDevice*> UsbDevices::filtered (const std::function<bool (UsbDevice&)>& keep) const
{
    const juce::ScopedLock sl (lock);
    juce::Array<UsbDevice*> result;

    for (auto* device : devices)
        if (keep (*device->getFacade()))
            result.add (device->getFacade());

    return result;
}

juce::Array<UsbDevice*> UsbDevices::getDevices() const
{
    return filtered ([] (UsbDevice&) { return true; });
}

juce::Array<UsbDevice*> UsbDevices::getDevices (uint16_t vid, uint16_t pid) const
{
    return filtered ([vid, pid] (UsbDevice& d) { return d.getVid() == vid && d.getPid() == pid; });
}

juce::Array<UsbDevice*> UsbDevices::getDevices (const juce::String& productName) const
{
    return filtered ([&productName] (UsbDevice& d) { return d.getProductName() == productName; });
}

UsbDevice* UsbDevices::addDevice (std::unique_ptr<UsbDeviceImplBase> device)
{
    if (device == nullptr)
        return nullptr;

    auto* facade = device->getFacade();

    {
        const juce::ScopedLock sl (lock);
        devices.add (device.release());
    }

    deviceAdded (facade);
    return facade;
}

void UsbDevices::removeDevice (UsbDevice* device)
{
    // The pointer may be stale (a device removed on another path): it is compared with the
    // listed facades and never read unless it is one of them.
    auto* listed = findListed (device);

    if (listed == nullptr)
        return;

    deviceRemoved (device);
    juce::Logger::writeToLog ("Removed: " + device->getProductName());

    const juce::ScopedLock sl (lock);
    devices.removeObject (listed);
}

bool UsbDevices::contains (const UsbDevice* device) const
{
    return findListed (device) != nullptr;
}

UsbDeviceImplBase* UsbDevices::findListed (const UsbDevice* device) const
{
    if (device == nullptr)
        return nullptr;

    const juce::ScopedLock sl (lock);

    for (auto* listed : devices)
        if (listed->getFacade() == device)
            return listed;

    return nullptr;
}
} // namespace UacLib
