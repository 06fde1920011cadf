/*
 * Forwards each handle call to the simulated device together with the enumeration the handle was
 * opened in, which the device uses to refuse stale handles. The handle keeps the auto-detach flag,
 * which is passed into every claim, and the set of interfaces it claimed, which release checks and
 * the destructor hands back.
 */
#include "testing/vendor/SimulatedBusHandle.h"

namespace corvane::test
{
SimulatedBusHandle::SimulatedBusHandle (std::shared_ptr<SimulatedCompactDevice> d, int e)
    : device (std::move (d))
    , enumeration (e)
{
}

SimulatedBusHandle::~SimulatedBusHandle()
{
    // Runs on every destruction, including for handles from an older enumeration, which the device
    // then ignores.
    device->closeHandle (enumeration, claimed);
}

int SimulatedBusHandle::getStringDescriptorAscii (uint8_t index, unsigned char* data, int length)
{
    return device->readString (enumeration, index, data, length);
}

int SimulatedBusHandle::setAutoDetachKernelDriver (bool enable)
{
    autoDetach = enable;
    return LIBUSB_SUCCESS;
}

int SimulatedBusHandle::getConfiguration (int& configurationValue)
{
    // Checked here because device->getConfiguration() takes no enumeration and would answer even
    // for a stale handle.
    if (device->getEnumeration() != enumeration || !device->isAttached())
        return LIBUSB_ERROR_NO_DEVICE;

    configurationValue = device->getConfiguration();
    return LIBUSB_SUCCESS;
}

int SimulatedBusHandle::setConfiguration (int configurationValue)
{
    return device->selectConfiguration (enumeration, configurationValue);
}

int SimulatedBusHandle::kernelDriverActive (int interfaceNumber)
{
    return device->isKernelDriverActive (enumeration, interfaceNumber);
}

int SimulatedBusHandle::detachKernelDriver (int interfaceNumber)
{
    return device->detachKernelDriver (enumeration, interfaceNumber);
}

int SimulatedBusHandle::attachKernelDriver (int interfaceNumber)
{
    return device->attachKernelDriver (enumeration, interfaceNumber);
}

int SimulatedBusHandle::claimInterface (int interfaceNumber)
{
    const auto result = device->claim (enumeration, interfaceNumber, autoDetach);

    // Recorded only on success, so release and close give back just what this handle holds.
    if (result == LIBUSB_SUCCESS)
        claimed.insert (interfaceNumber);

    return result;
}

int SimulatedBusHandle::releaseInterface (int interfaceNumber)
{
    // As in libusb, a handle gives back only what it claimed itself.
    if (claimed.erase (interfaceNumber) == 0)
        return LIBUSB_ERROR_NOT_FOUND;

    return device->release (enumeration, interfaceNumber);
}

int SimulatedBusHandle::controlTransfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                         unsigned char* data, uint16_t length, unsigned int)
{
    // The timeout is dropped; any delay comes from the device's own latency setting.
    return device->controlTransfer (enumeration, requestType, request, value, index, data, length);
}
} // namespace corvane::test
