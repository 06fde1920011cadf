/*
 * Wraps one libusb context as the vendor layer's bus. init creates the context and exit destroys
 * it, after first dropping any hotplug registration; the destructor calls exit, so the session
 * ends even when exit was never called. Each device list is copied into wrappers that hold their
 * own references. Hotplug reports go from libusb's static callback to the stored onHotplugEvent,
 * and only while a thread is in handleEvents. Without a context, handleEvents only sleeps.
 */
#include "libusb/LibUsbBus.h"

#include "libusb/LibUsbBusDevice.h"

namespace CorvaneDevices
{
LibUsbBus::~LibUsbBus()
{
    exit();
}

int LibUsbBus::init()
{
    jassert (context == nullptr);
    return libusb_init (&context);
}

void LibUsbBus::exit()
{
    // Deregistration needs the live context, so it must come before libusb_exit.
    deregisterHotplug();

    if (context != nullptr)
    {
        libusb_exit (context);
        context = nullptr;
    }
}

int LibUsbBus::getDeviceList (std::vector<std::unique_ptr<UsbBusDevice>>& devices)
{
    devices.clear();

    if (context == nullptr)
        return LIBUSB_ERROR_OTHER;

    libusb_device** list = nullptr;
    const auto count = libusb_get_device_list (context, &list);

    if (count < 0)
        return (int) count;

    // Each wrapper takes its own reference, so freeing the list with unreferencing is safe.
    for (ssize_t i = 0; i < count; ++i)
        devices.push_back (std::make_unique<LibUsbBusDevice> (list[i]));

    libusb_free_device_list (list, 1);
    return (int) count;
}

int LibUsbBus::registerHotplug (std::function<void()> onEvent)
{
    if (context == nullptr)
        return LIBUSB_ERROR_OTHER;

    if (libusb_has_capability (LIBUSB_CAP_HAS_HOTPLUG) == 0)
        return LIBUSB_ERROR_NOT_SUPPORTED;

    // A second registration replaces the first instead of leaving two callbacks pointing at this
    // bus.
    deregisterHotplug();
    onHotplugEvent = std::move (onEvent);

    const auto events = (libusb_hotplug_event) (LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    const auto result = libusb_hotplug_register_callback (
        context, events, (libusb_hotplug_flag) 0, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        LIBUSB_HOTPLUG_MATCH_ANY, hotplugCallback, this, &hotplugHandle);
    // Only a successful registration arms deregisterHotplug; on failure hotplugHandle is never
    // used.
    hotplugRegistered = result == LIBUSB_SUCCESS;
    return result;
}

void LibUsbBus::deregisterHotplug()
{
    if (hotplugRegistered)
        libusb_hotplug_deregister_callback (context, hotplugHandle);

    hotplugRegistered = false;
}

int LIBUSB_CALL LibUsbBus::hotplugCallback (libusb_context*, libusb_device*, libusb_hotplug_event, void* bus)
{
    // Runs within handleEvents, on the thread that handles the events.
    if (auto& onEvent = static_cast<LibUsbBus*> (bus)->onHotplugEvent)
        onEvent();

    return 0;
}

void LibUsbBus::handleEvents (int timeoutMs)
{
    if (context == nullptr)
    {
        // With no context there is nothing to handle, so the base form sleeps and the polling loop
        // still waits for the full timeout.
        UsbBus::handleEvents (timeoutMs);
        return;
    }

    // Splits milliseconds into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    libusb_handle_events_timeout_completed (context, &timeout, nullptr);
}

bool LibUsbBus::canDetachKernelDriver()
{
    return libusb_has_capability (LIBUSB_CAP_SUPPORTS_DETACH_KERNEL_DRIVER) != 0;
}
} // namespace CorvaneDevices
