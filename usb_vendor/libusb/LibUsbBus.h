/*
 * Declares the libusb-backed bus. Its state is the context, the hotplug handle together with a
 * flag telling whether that handle is live, and the function the static callback forwards to.
 */
#pragma once

#include "bus/UsbBus.h"

#include <juce_core/juce_core.h>

namespace CorvaneDevices
{
/** The real bus: one libusb context, with hotplug reports where libusb has them (Linux). */
class LibUsbBus final : public UsbBus
{
public:
    LibUsbBus() = default;
    ~LibUsbBus() override;

    int init() override;
    void exit() override;
    int getDeviceList (std::vector<std::unique_ptr<UsbBusDevice>>& devices) override;
    bool canDetachKernelDriver() override;
    int registerHotplug (std::function<void()> onEvent) override;
    void deregisterHotplug() override;
    void handleEvents (int timeoutMs) override;

private:
    // Static so that libusb can call it; the bus arrives as the user-data pointer given at
    // registration.
    static int LIBUSB_CALL hotplugCallback (libusb_context*, libusb_device*, libusb_hotplug_event, void* bus);

    libusb_context* context = nullptr;
    libusb_hotplug_callback_handle hotplugHandle = 0;
    // hotplugHandle means something only while this is true.
    bool hotplugRegistered = false;
    std::function<void()> onHotplugEvent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbBus)
};
} // namespace CorvaneDevices
