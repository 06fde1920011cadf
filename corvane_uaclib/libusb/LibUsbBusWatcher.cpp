/*
 * Keeps a list of USB devices in step with the bus. A scan thread, or hotplug reports handled on
 * it, lists the bus into a snapshot and stores it under pendingMutex. An async update then applies
 * it on the message thread. apply() compares each snapshot with `known`, the identity-to-device
 * pairs this watcher added. It removes missing devices first, then adds new ones. start() must run
 * before any scan has an owner to report to, and listener callbacks keep `known` in step when the
 * list removes a device itself.
 */
#include "libusb/LibUsbBusWatcher.h"

#include "libusb/LibUsbBus.h"
#include "usb/UsbDevices.h"

#include <libusb.h>

namespace UacLib
{
namespace
{
constexpr int eventSliceMs = 100;
} // namespace

LibUsbBusWatcher::LibUsbBusWatcher()
    : LibUsbBusWatcher (std::make_shared<CorvaneDevices::LibUsbBus>())
{
}

LibUsbBusWatcher::LibUsbBusWatcher (std::shared_ptr<CorvaneDevices::UsbBus> usbBus, int interval)
    : juce::Thread ("USB Bus Scan")
    , bus (std::move (usbBus))
    , scanIntervalMs (interval)
{
}

LibUsbBusWatcher::~LibUsbBusWatcher()
{
    // With the default 1000 ms interval this allows 4400 ms, which covers a wait interval plus the
    // event slices of a hotplug wait.
    stopThread (4 * scanIntervalMs + 4 * eventSliceMs);

    // No thread handles the bus's events any more, so no report can arrive past this point.
    if (hotplugRegistered)
        bus->deregisterHotplug();

    // A snapshot already handed over must not be applied after destruction.
    cancelPendingUpdate();

    if (owner != nullptr)
        owner->removeListener (this);

    // Drops any device handles a snapshot still owns, under the lock the scan thread used to store
    // them.
    const std::lock_guard<std::mutex> guard (pendingMutex);
    pending.clear();
}

void LibUsbBusWatcher::start (UsbDevices& devices)
{
    owner = &devices;
    owner->addListener (this);

    const auto result = bus->init();

    // A missing sysfs USB folder counts as no bus at all. In that case lastError stays empty and
    // the thread never starts.
    if (result != LIBUSB_SUCCESS)
    {
        // Without a USB bus there is nothing to list: that is a state of the machine, not a fault.
        if (!SysfsUsbAttributes::devicesRoot().isDirectory())
        {
            juce::Logger::writeToLog ("USB: this machine has no USB bus; no USB devices are listed");
            return;
        }

        juce::Logger::writeToLog ("USB: libusb could not start: " + juce::String (libusb_error_name (result)));
        const std::lock_guard<std::mutex> guard (pendingMutex);
        lastError = libusb_error_name (result);
        return;
    }

    started = true;
    // The callback only raises a flag. It runs inside handleEvents on the scan thread, and
    // awaitNextScan() consumes the flag.
    const auto hotplug = bus->registerHotplug ([this] { hotplugEventSeen = true; });
    hotplugRegistered = hotplug == LIBUSB_SUCCESS;

    if (!hotplugRegistered)
        juce::Logger::writeToLog ("USB: no hotplug events (" + juce::String (libusb_error_name (hotplug)) +
                                  "); the bus is scanned every second");

    // The first listing is applied at once on the calling thread, so devices appear before the
    // thread's first wait is over.
    rescanNow();
    startThread();
}

// Without this, a later apply() would find the device missing and remove a pointer the list no
// longer holds.
void LibUsbBusWatcher::deviceRemoved (UsbDevice* device)
{
    // Whoever removed it, the handle is gone: forget it by address, without reading it.
    known.erase (
        std::remove_if (known.begin(), known.end(), [device] (const auto& entry) { return entry.second == device; }),
        known.end());
}

juce::String LibUsbBusWatcher::getLastError() const
{
    const std::lock_guard<std::mutex> guard (pendingMutex);
    return lastError;
}

void LibUsbBusWatcher::rescanNow()
{
    Snapshot snapshot;

    if (scan (snapshot))
        apply (snapshot);
}

void LibUsbBusWatcher::applyListing (const std::vector<LibUsbDeviceImpl::Identity>& found)
{
    Snapshot snapshot;

    for (auto& identity : found)
        snapshot.push_back ({nullptr, identity});

    apply (snapshot);
}

void LibUsbBusWatcher::run()
{
    while (!threadShouldExit())
    {
        awaitNextScan();

        // A stop requested during the wait skips the scan, so no snapshot is queued for a watcher
        // being destroyed.
        if (threadShouldExit())
            break;

        Snapshot snapshot;

        if (!scan (snapshot))
            continue;

        {
            const std::lock_guard<std::mutex> guard (pendingMutex);
            // A snapshot the message thread has not taken yet is replaced. Each one is a full
            // listing, so only the newest matters.
            pending = std::move (snapshot);
            hasPending = true;
        }

        triggerAsyncUpdate();
    }
}

void LibUsbBusWatcher::awaitNextScan()
{
    if (!hotplugRegistered)
    {
        wait (scanIntervalMs);
        return;
    }

    // Hotplug reports arrive only while a thread handles the bus's events: this one does, in
    // short slices, until a report arrives or the scan interval is over.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + scanIntervalMs;

    // exchange(false) both tests and clears the flag, so one report starts exactly one scan.
    while (!threadShouldExit() && !hotplugEventSeen.exchange (false))
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0)
            return;

        // Each slice is at most 100 ms. Example: 35.4 ms left gives handleEvents(35).
        bus->handleEvents ((int) juce::jmin ((double) eventSliceMs, left));
    }
}

void LibUsbBusWatcher::handleAsyncUpdate()
{
    Snapshot snapshot;

    {
        const std::lock_guard<std::mutex> guard (pendingMutex);

        // Returns early when several triggers coalesced and an earlier update already took the
        // snapshot.
        if (!hasPending)
            return;

        snapshot = std::move (pending);
        pending.clear();
        hasPending = false;
    }

    apply (snapshot);
}

bool LibUsbBusWatcher::scan (Snapshot& out)
{
    std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>> listed;
    const auto count = bus->getDeviceList (listed);

    if (count < 0)
    {
        const std::lock_guard<std::mutex> guard (pendingMutex);

        // The failure is logged only when the previous scan succeeded, so a bus that keeps failing
        // logs once while lastError still tracks the latest code.
        if (lastError.isEmpty())
            juce::Logger::writeToLog ("USB: could not list the USB devices: " +
                                      juce::String (libusb_error_name (count)));

        lastError = libusb_error_name (count);
        return false;
    }

    for (auto& device : listed)
    {
        libusb_device_descriptor descriptor{};

        // A device whose descriptor cannot be read is left out of this snapshot. It counts as gone
        // if it was known.
        if (device->getDeviceDescriptor (descriptor) != LIBUSB_SUCCESS)
            continue;

        Found found;
        found.identity.bus = device->getBusNumber();
        found.identity.address = device->getDeviceAddress();
        found.identity.portPath = device->getPortNumbers();
        found.identity.vid = descriptor.idVendor;
        found.identity.pid = descriptor.idProduct;
        found.device = std::move (device);
        out.push_back (std::move (found));
    }

    // lastError is shared with getLastError() on other threads, so it is cleared under the lock.
    const std::lock_guard<std::mutex> guard (pendingMutex);
    lastError.clear();
    return true;
}

void LibUsbBusWatcher::apply (Snapshot& snapshot)
{
    if (owner == nullptr)
        return;

    // Devices that have gone, in list order, before the newcomers: a device re-enumerated at a
    // new address leaves as the old handle and comes back as a new one.
    std::vector<UsbDevice*> gone;

    // Identity matches on bus, address and port path only. A device re-enumerated at address 5
    // instead of 4 is therefore removed as one device and added back as a new one.
    for (auto it = known.begin(); it != known.end();)
    {
        const auto stillThere = std::any_of (snapshot.begin(), snapshot.end(),
                                             [&it] (const Found& f) { return f.identity.sameDeviceAs (it->first); });

        if (stillThere)
        {
            ++it;
            continue;
        }

        gone.push_back (it->second);
        it = known.erase (it);
    }

    // Removal comes before additions, so the old handle leaves before its successor arrives.
    for (auto* device : gone)
        owner->removeDevice (device);

    for (auto& found : snapshot)
    {
        const auto isKnown =
            std::any_of (known.begin(), known.end(),
                         [&found] (const auto& entry) { return entry.first.sameDeviceAs (found.identity); });

        if (isKnown)
            continue;

        // The handle gets the shared bus, so the session outlives the watcher while any handle
        // lives; found.device is moved out of the snapshot here.
        auto handle = std::make_unique<LibUsbDeviceImpl> (bus, std::move (found.device), found.identity);
        known.emplace_back (handle->getIdentity(), handle->getFacade());
        owner->addDevice (std::move (handle));
    }
}
} // namespace UacLib
