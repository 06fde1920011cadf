#include "Implementation.h"

#include "DeviceException.h"

#include <algorithm>
#include <iostream>

namespace CorvaneDevices
{
Implementation::Implementation (std::unique_ptr<UsbBus> busToUse, std::vector<VidPid> filterList, Callback onAdded,
                                Callback onRemoved, std::chrono::milliseconds interval)
    : filter (std::move (filterList))
    , bus (std::move (busToUse))
    , added (std::move (onAdded))
    , removed (std::move (onRemoved))
    , scanInterval (interval)
{
    jassert (bus != nullptr);

    auto started = firstScanDone.get_future();
    pollingThread = std::thread ([this] { run(); });

    const auto result = started.get();

    if (result != LIBUSB_SUCCESS)
    {
        pollingThread.join();
        throw DeviceException ("failed to initialise libusb", libusb_error_name (result));
    }
}

Implementation::~Implementation()
{
    {
        const std::lock_guard<std::mutex> lock (wakeMutex);
        stopRequested = true;
    }

    wake.notify_all();

    if (pollingThread.joinable())
        pollingThread.join();
}

void Implementation::run()
{
    const auto result = bus->init();

    if (result != LIBUSB_SUCCESS)
    {
        firstScanDone.set_value (result);
        return;
    }

    scanSafely();
    firstScanDone.set_value (LIBUSB_SUCCESS);

    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (wakeMutex);

            if (wake.wait_for (lock, scanInterval, [this] { return stopRequested; }))
                break;
        }

        scanSafely();
    }

    {
        // Devices go before the session that their handles belong to.
        std::map<usbDeviceUid, std::unique_ptr<UsbDevice>> doomed;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            doomed.swap (devices);
        }
    }

    bus->exit();
}

void Implementation::scanSafely()
{
    // Nothing that happens during one scan, in the layer or in the owner's callbacks, may end the
    // polling thread: the next scan tries again. These go to the program's log (standard error
    // when it has none), unlike the layer's routine diagnostics.
    try
    {
        updateDeviceList();
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("USB device scan failed: " + juce::String (e.what()));
    }
    catch (...)
    {
        juce::Logger::writeToLog ("USB device scan failed: unknown exception");
    }
}

void Implementation::updateDeviceList()
{
    std::vector<std::unique_ptr<UsbBusDevice>> listed;

    if (bus->getDeviceList (listed) < 0)
        return;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (auto& entry : devices)
            entry.second->setStale (true);
    }

    for (auto& device : listed)
    {
        libusb_device_descriptor descriptor{};
        const auto result = device->getDeviceDescriptor (descriptor);

        if (result != LIBUSB_SUCCESS)
        {
            std::cerr << "failed to get device descriptor: " << libusb_error_name (result) << std::endl;
            continue;
        }

        if (passesFilter (descriptor))
            addDevice (std::move (device));
    }

    removeNonValidatedDevices();
}

bool Implementation::passesFilter (const libusb_device_descriptor& descriptor) const
{
    return std::any_of (filter.begin(), filter.end(),
                        [&descriptor] (const VidPid& entry)
                        { return entry.matches (descriptor.idVendor, descriptor.idProduct); });
}

void Implementation::addDevice (std::unique_ptr<UsbBusDevice> listed)
{
    const usbDeviceUid key{listed->getBusNumber(), listed->getPortNumber()};

    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto known = devices.find (key);

        if (known != devices.end())
        {
            // A device re-plugged into the same port between two scans has a new address, and the
            // object the owner holds talks to a handle that died with the old one. The old entry
            // stays stale, so it is reported removed; once the owner has acknowledged that, the
            // next scan adds the new device.
            if (known->second->isSameDevice (*listed))
                known->second->setStale (false);
            else
                std::cout << "Device re-plugged at " << key.toNumber() << ", replacing it" << std::endl;

            return;
        }
    }

    std::unique_ptr<UsbDevice> device;

    try
    {
        device = std::make_unique<UsbDevice> (std::move (listed), bus->canDetachKernelDriver());
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Failed to create device, trying again on the next scan: " + juce::String (e.what()));
        return;
    }

    auto* const newDevice = device.get();
    size_t count = 0;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        devices[key] = std::move (device);
        count = devices.size();
    }

    std::cout << "**** DEVICE ADDED **** COUNT: " << count << std::endl;

    if (added)
        added (newDevice);
}

void Implementation::removeNonValidatedDevices()
{
    std::vector<UsbDevice*> gone;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (auto& entry : devices)
            if (entry.second->isStale())
                gone.push_back (entry.second.get());
    }

    for (auto* device : gone)
    {
        // The owner may acknowledge removals (and so destroy devices) while earlier reports of
        // this scan run: a device is only touched and reported while the map still holds it.
        std::string productName;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto held = std::any_of (devices.begin(), devices.end(),
                                           [device] (const auto& entry) { return entry.second.get() == device; });

            if (!held)
                continue;

            productName = device->getProductName();
        }

        std::cout << "Removing device:" << std::endl << "\t" << productName << std::endl;

        if (removed)
            removed (device);
    }
}

uint32_t Implementation::getDeviceUid (Device* device) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    for (const auto& entry : devices)
        if (entry.second.get() == device)
            return entry.first.toNumber();

    return 0xFFFFFFFF;
}

void Implementation::deviceRemoved (Device* device)
{
    // Found by address alone: the pointer may name a device of another kind, or one erased
    // already, and is never dereferenced unless the map holds it.
    std::unique_ptr<UsbDevice> doomed;
    size_t count = 0;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (auto it = devices.begin(); it != devices.end(); ++it)
        {
            if (static_cast<Device*> (it->second.get()) == device)
            {
                doomed = std::move (it->second);
                devices.erase (it);
                break;
            }
        }

        count = devices.size();
    }

    if (doomed == nullptr)
        return;

    doomed.reset();
    std::cout << "**** DEVICE REMOVED **** COUNT: " << count << std::endl;
}
} // namespace CorvaneDevices
