#pragma once

#include "bus/UsbBus.h"
#include "testing/vendor/SimulatedCompactDevice.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane::test
{
/** A USB bus in memory that simulated devices are plugged into and out of. The vendor layer
    reaches it through `createSession()`, which stands in for a libusb context; the test keeps the
    bus itself to plug, unplug and inject failures. Thread-safe. */
class SimulatedUsbBus : public std::enable_shared_from_this<SimulatedUsbBus>
{
public:
    /** A new bus, always held by a shared pointer (sessions keep it alive). */
    static std::shared_ptr<SimulatedUsbBus> create();

    /** The bus as the vendor layer takes it. */
    std::unique_ptr<CorvaneDevices::UsbBus> createSession();

    /** Plugs a device in at a bus location; it enumerates with a new address. */
    void plug (const std::shared_ptr<SimulatedCompactDevice>& device, uint8_t bus, uint8_t port);

    /** Unplugs a device; its handles die. */
    void unplug (const std::shared_ptr<SimulatedCompactDevice>& device);

    /** Unplugs a device and plugs it in at the same location again, with a new address. */
    void replug (const std::shared_ptr<SimulatedCompactDevice>& device);

    /** Starting a session fails with `error` (0 to succeed). */
    void failInit (int error);

    /** Listing the devices fails with `error` (0 to succeed). */
    void failDeviceList (int error);

    /** Registering for hotplug reports fails with `error` (0 to succeed), as on a platform
        without them. */
    void failHotplug (int error);

    /** Number of sessions started and not ended. */
    int getOpenSessionCount() const;

    /** How often the device list has been asked for, so a test can wait for whole scans. */
    int getListingCount() const;

    /** Used by sessions. */
    int startSession();
    void endSession();
    int listDevices (std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>>& devices);
    int getHotplugError() const;

    /** Waits up to `timeoutMs` for a plug or unplug after the `seen`-th; returns the count of
        them so far. */
    int awaitBusEvent (int seen, int timeoutMs);

private:
    SimulatedUsbBus() = default;

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<SimulatedCompactDevice>> devices;
    std::map<uint8_t, uint8_t> lastAddress;
    int initError = 0;
    int listError = 0;
    int sessions = 0;
    int listings = 0;
    int hotplugError = 0;
    int busEvents = 0;
    std::condition_variable busEvent;

    void noteBusEvent();
};
} // namespace corvane::test
