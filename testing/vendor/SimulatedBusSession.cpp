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
    started = result == LIBUSB_SUCCESS;
    return result;
}

void SimulatedBusSession::exit()
{
    if (started)
        bus->endSession();

    started = false;
}

int SimulatedBusSession::getDeviceList (std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>>& devices)
{
    if (!started)
        return LIBUSB_ERROR_OTHER;

    return bus->listDevices (devices);
}
} // namespace corvane::test
