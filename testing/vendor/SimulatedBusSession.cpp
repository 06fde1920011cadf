/*
 * Adapts the shared simulated bus to one session. init starts the bus session and exit ends it
 * once, and listing devices needs a started session. Hotplug is emulated: handleEvents polls the
 * bus's event value and calls the registered callback once per change.
 */
#include "testing/vendor/SimulatedBusSession.h"

#include "testing/vendor/SimulatedUsbBus.h"

namespace corvane::test
{
SimulatedBusSession::SimulatedBusSession (std::shared_ptr<SimulatedUsbBus> b)
    : bus (std::move (b))
{
}

SimulatedBusSession::~SimulatedBusSession()
{
    exit();
}

int SimulatedBusSession::init()
{
    const auto result = bus->startSession();
    // Only a successful start is ended by exit, so the destructor's second exit does nothing.
    started = result == LIBUSB_SUCCESS;
    return result;
}

void SimulatedBusSession::exit()
{
    if (started)
        bus->endSession();

    started = false;
}

int SimulatedBusSession::registerHotplug (std::function<void()> onEvent)
{
    if (const auto error = bus->getHotplugError(); error != 0)
        return error;

    const std::lock_guard<std::mutex> lock (hotplugMutex);
    onHotplugEvent = std::move (onEvent);
    // The value returned here with a zero timeout becomes the baseline that handleEvents compares
    // against.
    seenBusEvents = bus->awaitBusEvent (-1, 0);
    return LIBUSB_SUCCESS;
}

void SimulatedBusSession::deregisterHotplug()
{
    const std::lock_guard<std::mutex> lock (hotplugMutex);
    onHotplugEvent = nullptr;
}

void SimulatedBusSession::handleEvents (int timeoutMs)
{
    std::function<void()> onEvent;

    {
        const std::lock_guard<std::mutex> lock (hotplugMutex);
        // Copied under the lock and called after the lock is released, so the callback can
        // deregister without deadlocking.
        onEvent = onHotplugEvent;
    }

    if (!onEvent)
    {
        UsbBus::handleEvents (timeoutMs);
        return;
    }

    // One report for whatever happened on the bus since the last one.
    const auto events = bus->awaitBusEvent (seenBusEvents, timeoutMs);

    if (events != seenBusEvents)
    {
        seenBusEvents = events;
        onEvent();
    }
}

int SimulatedBusSession::getDeviceList (std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>>& devices)
{
    if (!started)
        return LIBUSB_ERROR_OTHER;

    return bus->listDevices (devices);
}
} // namespace corvane::test
