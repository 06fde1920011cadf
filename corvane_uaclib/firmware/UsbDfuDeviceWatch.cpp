#include "firmware/UsbDfuDeviceWatch.h"

namespace UacLib
{
UsbDfuDeviceWatch::UsbDfuDeviceWatch (UsbDevices& list, UsbDevice* device, std::function<void()> stop)
    : devices (list)
    , stopProcess (std::move (stop))
    , followed (device)
{
    devices.addListener (this);
}

UsbDfuDeviceWatch::~UsbDfuDeviceWatch()
{
    devices.removeListener (this);
}

void UsbDfuDeviceWatch::follow (UsbDevice* device)
{
    const std::lock_guard<std::mutex> guard (mutex);
    followed = device;
    departing = false;
}

ReturnStatus UsbDfuDeviceWatch::sendDepartingRequest (const std::function<ReturnStatus()>& send)
{
    // Held across the request: a removal arriving meanwhile waits to learn whether it was asked for.
    const std::lock_guard<std::mutex> guard (mutex);
    const auto result = send();
    departing = result == ReturnStatus::success;
    return result;
}

void UsbDfuDeviceWatch::deviceRemoved (UsbDevice* device)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (device == nullptr || device != followed)
            return;

        followed = nullptr;

        if (departing)
            return;
    }

    lost = true;
    juce::Logger::writeToLog ("Device removed during the firmware process: " + device->getProductName());

    // The list destroys the handle when this returns: the process must be done with it by then.
    stopProcess();
}
} // namespace UacLib
