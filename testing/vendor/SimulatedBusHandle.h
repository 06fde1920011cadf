/*
 * Declares the handle that a simulated bus device opens. The handle holds the device shared, so
 * the device outlives every handle, and it ties every call to one enumeration.
 */
#pragma once

#include "bus/UsbBusHandle.h"
#include "testing/vendor/SimulatedCompactDevice.h"

#include <memory>
#include <set>

namespace corvane::test
{
/** An open handle to a simulated device, valid for the enumeration it was opened in. */
class SimulatedBusHandle final : public CorvaneDevices::UsbBusHandle
{
public:
    SimulatedBusHandle (std::shared_ptr<SimulatedCompactDevice> device, int enumeration);
    ~SimulatedBusHandle() override;

    int getStringDescriptorAscii (uint8_t index, unsigned char* data, int length) override;
    int setAutoDetachKernelDriver (bool enable) override;
    int getConfiguration (int& configurationValue) override;
    int setConfiguration (int configurationValue) override;
    int kernelDriverActive (int interfaceNumber) override;
    int detachKernelDriver (int interfaceNumber) override;
    int attachKernelDriver (int interfaceNumber) override;
    int claimInterface (int interfaceNumber) override;
    int releaseInterface (int interfaceNumber) override;
    int controlTransfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned char* data,
                         uint16_t length, unsigned int timeoutMs) override;

private:
    std::shared_ptr<SimulatedCompactDevice> device;
    // Fixed at open; once a replug moves the device's enumeration on, the device answers calls
    // from this handle with LIBUSB_ERROR_NO_DEVICE.
    const int enumeration;
    bool autoDetach = false;
    // Interfaces this handle claimed and has not released.
    std::set<int> claimed;
};
} // namespace corvane::test
