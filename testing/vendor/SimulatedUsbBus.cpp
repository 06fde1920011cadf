/*
 * Keeps the simulated devices, their addresses, the bus-wide failures, the counters and the
 * bus-event count under one mutex. Tests plug and unplug devices and wait on `awaitBusEvent`;
 * sessions from `createSession` call back into startSession, listDevices and endSession.
 */
#include "testing/vendor/SimulatedUsbBus.h"

#include "testing/vendor/SimulatedBusDevice.h"
#include "testing/vendor/SimulatedBusSession.h"

#include <algorithm>

namespace corvane::test
{
std::shared_ptr<SimulatedUsbBus> SimulatedUsbBus::create()
{
    // The constructor is private, so make_shared cannot be used; holding the bus in a shared
    // pointer is what lets createSession call shared_from_this.
    return std::shared_ptr<SimulatedUsbBus> (new SimulatedUsbBus());
}

std::unique_ptr<CorvaneDevices::UsbBus> SimulatedUsbBus::createSession()
{
    return std::make_unique<SimulatedBusSession> (shared_from_this());
}

void SimulatedUsbBus::plug (const std::shared_ptr<SimulatedCompactDevice>& device, uint8_t bus, uint8_t port)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Addresses on a bus count up from 1 and are not reused soon, as on a real bus.
    auto& address = lastAddress[bus];
    // Wraps within 1 to 127: the first plug on a bus gets 1, and the plug after address 127 gets 1
    // again.
    address = (uint8_t) (address % 127 + 1);
    device->attach (bus, port, address);

    // A device stays in the list after it is unplugged and is not added twice; listDevices skips
    // detached ones.
    if (std::find (devices.begin(), devices.end(), device) == devices.end())
        devices.push_back (device);

    ++busEvents;
    busEvent.notify_all();
}

void SimulatedUsbBus::unplug (const std::shared_ptr<SimulatedCompactDevice>& device)
{
    // Detaches outside the bus lock, then counts the event.
    device->detach();
    noteBusEvent();
}

void SimulatedUsbBus::noteBusEvent()
{
    const std::lock_guard<std::mutex> lock (mutex);
    ++busEvents;
    busEvent.notify_all();
}

void SimulatedUsbBus::failHotplug (int error)
{
    const std::lock_guard<std::mutex> lock (mutex);
    hotplugError = error;
}

int SimulatedUsbBus::getHotplugError() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return hotplugError;
}

int SimulatedUsbBus::awaitBusEvent (int seen, int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    // Returns at once when the count already differs from `seen`; on timeout the unchanged count
    // is returned.
    busEvent.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this, seen] { return busEvents != seen; });
    return busEvents;
}

void SimulatedUsbBus::replug (const std::shared_ptr<SimulatedCompactDevice>& device)
{
    unplug (device);
    plug (device, device->getBusNumber(), device->getPortNumber());
}

void SimulatedUsbBus::failInit (int error)
{
    const std::lock_guard<std::mutex> lock (mutex);
    initError = error;
}

void SimulatedUsbBus::failDeviceList (int error)
{
    const std::lock_guard<std::mutex> lock (mutex);
    listError = error;
}

int SimulatedUsbBus::getOpenSessionCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return sessions;
}

int SimulatedUsbBus::getListingCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return listings;
}

int SimulatedUsbBus::startSession()
{
    const std::lock_guard<std::mutex> lock (mutex);

    // A failed start leaves the session count unchanged.
    if (initError != 0)
        return initError;

    ++sessions;
    return LIBUSB_SUCCESS;
}

void SimulatedUsbBus::endSession()
{
    const std::lock_guard<std::mutex> lock (mutex);
    --sessions;
}

int SimulatedUsbBus::listDevices (std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>>& listed)
{
    const std::lock_guard<std::mutex> lock (mutex);
    listed.clear();
    // Every call counts as a listing, failed ones too, and a failure leaves `listed` empty.
    ++listings;

    if (listError != 0)
        return listError;

    for (const auto& device : devices)
        if (device->isAttached())
            listed.push_back (std::make_unique<SimulatedBusDevice> (device));

    return (int) listed.size();
}
} // namespace corvane::test
