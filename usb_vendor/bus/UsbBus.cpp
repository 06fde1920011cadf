#include "bus/UsbBus.h"

#include <libusb.h>

#include <chrono>
#include <thread>

namespace CorvaneDevices
{
int UsbBus::registerHotplug (std::function<void()>)
{
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

void UsbBus::handleEvents (int timeoutMs)
{
    // Without events to handle, the wait is all there is.
    std::this_thread::sleep_for (std::chrono::milliseconds (timeoutMs));
}
} // namespace CorvaneDevices
