#pragma once

#include "bus/UsbBus.h"

#include <juce_core/juce_core.h>

namespace CorvaneDevices
{
/** The real bus: one libusb context. */
class LibUsbBus final : public UsbBus
{
public:
    LibUsbBus() = default;
    ~LibUsbBus() override;

    int init() override;
    void exit() override;
    int getDeviceList (std::vector<std::unique_ptr<UsbBusDevice>>& devices) override;
    bool canDetachKernelDriver() override;

private:
    libusb_context* context = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbBus)
};
} // namespace CorvaneDevices
