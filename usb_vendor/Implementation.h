#pragma once

#include "UsbDevice.h"
#include "VidPid.h"
#include "bus/UsbBus.h"
#include "usbDeviceUid.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace CorvaneDevices
{
/** The working part of the vendor layer: the polling thread that scans the bus, the map of
    devices that passed the filter, and the reports of arrivals and removals to the owner.

    The scan, the reports and the construction of devices run on the polling thread; lookups and
    acknowledgements come from the owner's thread. One mutex guards the map, and is never held
    while a callback runs. */
class Implementation
{
public:
    using Callback = std::function<void (Device*)>;

    /** Starts the polling thread on `bus` and returns once the first scan is done; throws
        DeviceException "failed to initialise libusb" when the bus cannot be opened. */
    Implementation (std::unique_ptr<UsbBus> bus, std::vector<VidPid> filter, Callback added, Callback removed,
                    std::chrono::milliseconds scanInterval);

    /** Stops the polling thread, which destroys every device without reports. */
    ~Implementation();

    /** The key of the device as bus << 8 | port; 0xFFFFFFFF when the map does not hold it. */
    uint32_t getDeviceUid (Device* device) const;

    /** Erases and destroys the device after its owner has let go of it; unknown devices are
        ignored. */
    void deviceRemoved (Device* device);

private:
    std::vector<VidPid> filter;
    std::thread pollingThread;
    std::unique_ptr<UsbBus> bus;
    std::map<usbDeviceUid, std::unique_ptr<UsbDevice>> devices;
    mutable std::mutex mutex;
    Callback added;
    Callback removed;

    const std::chrono::milliseconds scanInterval;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopRequested = false;
    std::promise<int> firstScanDone;

    void run();
    void scanSafely();
    void updateDeviceList();
    bool passesFilter (const libusb_device_descriptor& descriptor) const;
    void addDevice (std::unique_ptr<UsbBusDevice> listed);
    void removeNonValidatedDevices();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Implementation)
};
} // namespace CorvaneDevices
