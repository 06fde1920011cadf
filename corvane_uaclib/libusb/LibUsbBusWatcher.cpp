#include "libusb/LibUsbBusWatcher.h"

#include "libusb/LibUsbBusDevice.h"
#include "usb/UsbDevices.h"

#include <libusb.h>

namespace UacLib
{
namespace
{
constexpr int scanIntervalMs = 1000;
constexpr int eventSliceMs = 100;
constexpr int maxPortDepth = 7;
} // namespace

LibUsbBusWatcher::LibUsbBusWatcher()
    : juce::Thread ("USB Bus Scan")
{
}

LibUsbBusWatcher::~LibUsbBusWatcher()
{
    stopThread (4 * scanIntervalMs);

    // No thread handles libusb's events any more, so the callback cannot run past this point.
    if (hotplugHandle != 0)
        libusb_hotplug_deregister_callback (context->get(), hotplugHandle);

    cancelPendingUpdate();

    if (owner != nullptr)
        owner->removeListener (this);

    const std::lock_guard<std::mutex> guard (pendingMutex);
    release (pending);
}

void LibUsbBusWatcher::start (UsbDevices& devices)
{
    owner = &devices;
    owner->addListener (this);

    // Without a USB bus there is nothing to list: that is a state of the machine, not a fault.
    const auto hasBus = SysfsUsbAttributes::devicesRoot().isDirectory();

    if (!hasBus)
        juce::Logger::writeToLog ("USB: this machine has no USB bus; no USB devices are listed");

    juce::String failure;
    context = LibUsbContext::create (failure);

    if (context == nullptr)
    {
        if (hasBus)
        {
            juce::Logger::writeToLog ("USB: libusb could not start: " + failure);
            const std::lock_guard<std::mutex> guard (pendingMutex);
            lastError = failure;
        }

        return;
    }

    registerHotplug();
    rescanNow();
    startThread();
}

void LibUsbBusWatcher::registerHotplug()
{
    if (libusb_has_capability (LIBUSB_CAP_HAS_HOTPLUG) == 0)
        return;

    const auto events = (libusb_hotplug_event) (LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    libusb_hotplug_callback_handle handle = 0;
    const auto result = libusb_hotplug_register_callback (context->get(), events, (libusb_hotplug_flag) 0,
                                                          LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                                          LIBUSB_HOTPLUG_MATCH_ANY, hotplugCallback, this, &handle);

    if (result == LIBUSB_SUCCESS)
        hotplugHandle = handle;
    else
        juce::Logger::writeToLog ("USB: no hotplug events (" + juce::String (libusb_error_name (result)) +
                                  "); the bus is scanned every second");
}

int LIBUSB_CALL LibUsbBusWatcher::hotplugCallback (libusb_context*, libusb_device*, libusb_hotplug_event, void* watcher)
{
    // Runs inside libusb's event handling on the scan thread, which scans as soon as it returns.
    static_cast<LibUsbBusWatcher*> (watcher)->hotplugEventSeen = true;
    return 0;
}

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

        if (threadShouldExit())
            break;

        Snapshot snapshot;

        if (!scan (snapshot))
            continue;

        {
            const std::lock_guard<std::mutex> guard (pendingMutex);
            release (pending);
            pending = std::move (snapshot);
            hasPending = true;
        }

        triggerAsyncUpdate();
    }
}

void LibUsbBusWatcher::awaitNextScan()
{
    if (hotplugHandle == 0)
    {
        wait (scanIntervalMs);
        return;
    }

    // libusb delivers hotplug events only while a thread handles its events: this one does, in
    // short slices, until an event arrives or the scan interval is over.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) scanIntervalMs;

    while (!threadShouldExit() && !hotplugEventSeen.exchange (false) && juce::Time::getMillisecondCounter() < deadline)
    {
        timeval slice{0, eventSliceMs * 1000};
        libusb_handle_events_timeout_completed (context->get(), &slice, nullptr);
    }
}

void LibUsbBusWatcher::handleAsyncUpdate()
{
    Snapshot snapshot;

    {
        const std::lock_guard<std::mutex> guard (pendingMutex);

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
    libusb_device** list = nullptr;
    const auto count = libusb_get_device_list (context->get(), &list);

    if (count < 0)
    {
        const std::lock_guard<std::mutex> guard (pendingMutex);

        if (lastError.isEmpty())
            juce::Logger::writeToLog ("USB: could not list the USB devices: " +
                                      juce::String (libusb_error_name ((int) count)));

        lastError = libusb_error_name ((int) count);
        return false;
    }

    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor descriptor{};

        if (libusb_get_device_descriptor (list[i], &descriptor) != LIBUSB_SUCCESS)
            continue;

        uint8_t ports[maxPortDepth]{};
        const auto depth = libusb_get_port_numbers (list[i], ports, maxPortDepth);

        Found found;
        found.device = libusb_ref_device (list[i]);
        found.identity.bus = libusb_get_bus_number (list[i]);
        found.identity.address = libusb_get_device_address (list[i]);
        found.identity.portPath.assign (ports, ports + juce::jmax (0, depth));
        found.identity.vid = descriptor.idVendor;
        found.identity.pid = descriptor.idProduct;
        out.push_back (std::move (found));
    }

    libusb_free_device_list (list, 1);

    const std::lock_guard<std::mutex> guard (pendingMutex);
    lastError.clear();
    return true;
}

void LibUsbBusWatcher::apply (Snapshot& snapshot)
{
    if (owner == nullptr)
    {
        release (snapshot);
        return;
    }

    // Devices that have gone, in list order, before the newcomers: a device re-enumerated at a
    // new address leaves as the old handle and comes back as a new one.
    std::vector<UsbDevice*> gone;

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

    for (auto* device : gone)
        owner->removeDevice (device);

    for (auto& found : snapshot)
    {
        const auto isKnown =
            std::any_of (known.begin(), known.end(),
                         [&found] (const auto& entry) { return entry.first.sameDeviceAs (found.identity); });

        if (isKnown)
            continue;

        auto busDevice =
            found.device != nullptr ? std::make_unique<CorvaneDevices::LibUsbBusDevice> (found.device) : nullptr;
        auto handle = std::make_unique<LibUsbDeviceImpl> (context, std::move (busDevice), found.identity);
        known.emplace_back (handle->getIdentity(), handle->getFacade());
        owner->addDevice (std::move (handle));
    }

    release (snapshot);
}

void LibUsbBusWatcher::release (Snapshot& snapshot)
{
    for (auto& found : snapshot)
        if (found.device != nullptr)
            libusb_unref_device (found.device);

    snapshot.clear();
}
} // namespace UacLib
