/*
 * Simulates one compact vendor device behind a single mutex. It answers descriptor, configuration,
 * claim and control-transfer calls from bus devices and handles, passes vendor requests to a
 * SimulatedVendorModel, and journals every transfer. Each attach bumps the enumeration, and calls
 * carrying an older enumeration, or arriving while detached, get LIBUSB_ERROR_NO_DEVICE. Tests
 * steer the device with injected errors, latency, unplugs during a request or claim, kernel
 * drivers and hooks on the vendor model, then read back the journal, commands, claims and
 * open-handle count.
 */
#include "testing/vendor/SimulatedCompactDevice.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace corvane::test
{

SimulatedCompactDevice::SimulatedCompactDevice (uint16_t vendorId, uint16_t productId, uint16_t bcdDevice,
                                                std::string productName, std::string serialNumber)
{
    // A fixed USB 2.0 descriptor with one configuration; the string indexes point into strings
    // below.
    descriptor.bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor.bDescriptorType = LIBUSB_DT_DEVICE;
    descriptor.bcdUSB = 0x0200;
    descriptor.bMaxPacketSize0 = 64;
    descriptor.idVendor = vendorId;
    descriptor.idProduct = productId;
    descriptor.bcdDevice = bcdDevice;
    descriptor.iManufacturer = manufacturerString;
    descriptor.iProduct = productString;
    descriptor.iSerialNumber = serialString;
    descriptor.bNumConfigurations = 1;

    strings[manufacturerString] = "Corvane";
    strings[productString] = productName;
    strings[serialString] = serialNumber;

    // The serial number read as a vendor parameter comes padded with NUL bytes.
    std::vector<uint8_t> serial (serialNumber.begin(), serialNumber.end());
    // A 6-character serial becomes a 22-byte value whose last 16 bytes are zero.
    serial.resize (serial.size() + 16, 0);
    vendor.setParameter ({0, 0, 1}, serial);
}

void SimulatedCompactDevice::setParameter (uint8_t type, uint8_t instance, uint8_t parameterId,
                                           std::vector<uint8_t> bytes)
{
    const std::lock_guard<std::mutex> lock (mutex);
    vendor.setParameter ({type, instance, parameterId}, std::move (bytes));
}

std::vector<uint8_t> SimulatedCompactDevice::getParameter (uint8_t type, uint8_t instance, uint8_t parameterId) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return vendor.getParameter ({type, instance, parameterId});
}

void SimulatedCompactDevice::changeOnDevice (uint8_t type, uint8_t instance, uint8_t parameterId,
                                             std::vector<uint8_t> bytes)
{
    const std::lock_guard<std::mutex> lock (mutex);
    vendor.changeOnDevice ({type, instance, parameterId}, std::move (bytes));
}

size_t SimulatedCompactDevice::getPendingChangeCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return vendor.getPendingChangeCount();
}

void SimulatedCompactDevice::setBehaviour (
    std::function<void (SimulatedVendorModel&, const SimulatedVendorModel::Command&)> onCommand,
    std::function<void (SimulatedVendorModel&)> onChangeRead,
    decltype (SimulatedVendorModel::onParameterWrite) onParameterWrite)
{
    const std::lock_guard<std::mutex> guard (mutex);
    // The hooks are replaced together under the lock, so a transfer sees either all the old hooks
    // or all the new ones.
    vendor.onCommand = std::move (onCommand);
    vendor.onChangeRead = std::move (onChangeRead);
    vendor.onParameterWrite = std::move (onParameterWrite);
}

void SimulatedCompactDevice::setMeterLevels (uint16_t meterId, std::vector<uint16_t> levels)
{
    const std::lock_guard<std::mutex> lock (mutex);
    vendor.setMeterLevels (meterId, std::move (levels));
}

std::vector<VendorRequestRecord> SimulatedCompactDevice::getJournal() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return journal;
}

void SimulatedCompactDevice::clearJournal()
{
    const std::lock_guard<std::mutex> lock (mutex);
    journal.clear();
}

std::vector<std::pair<uint16_t, std::vector<uint8_t>>> SimulatedCompactDevice::getCommands() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return vendor.getCommands();
}

void SimulatedCompactDevice::failTransfers (int request, int error, int count)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Queued behind earlier failures; takeInjectedFailure decides the matching and counting.
    failures.push_back ({request, error, count});
}

void SimulatedCompactDevice::failDeviceDescriptor (int error)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Applies to every later descriptor read until clearFaults sets it back to 0.
    descriptorError = error;
}

void SimulatedCompactDevice::failOpen (int error)
{
    const std::lock_guard<std::mutex> lock (mutex);
    openError = error;
}

void SimulatedCompactDevice::failConfigDescriptor (int error)
{
    const std::lock_guard<std::mutex> lock (mutex);
    configError = error;
}

void SimulatedCompactDevice::setLatency (int milliseconds)
{
    // Not locked: controlTransfer reads latencyMs with load() before taking the mutex, so a change
    // applies from the next transfer on.
    latencyMs = milliseconds;
}

void SimulatedCompactDevice::clearFaults()
{
    const std::lock_guard<std::mutex> lock (mutex);
    failures.clear();
    descriptorError = 0;
    openError = 0;
    configError = 0;
    // -1 disarms both unplug triggers, since the request codes and interface numbers they are
    // compared with are never negative.
    unplugOnRequest = -1;
    unplugOnClaim = -1;
    latencyMs = 0;
}

void SimulatedCompactDevice::unplugDuringRequest (uint8_t request)
{
    const std::lock_guard<std::mutex> lock (mutex);
    unplugOnRequest = request;
}

void SimulatedCompactDevice::setKernelDriver (uint8_t interfaceNumber, bool active)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (active)
        kernelDrivers.insert (interfaceNumber);
    else
        kernelDrivers.erase (interfaceNumber);
}

bool SimulatedCompactDevice::hasKernelDriver (uint8_t interfaceNumber) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return kernelDrivers.count (interfaceNumber) > 0;
}

void SimulatedCompactDevice::unplugWhenClaiming (uint8_t interfaceNumber)
{
    const std::lock_guard<std::mutex> lock (mutex);
    unplugOnClaim = interfaceNumber;
}

void SimulatedCompactDevice::unconfigure()
{
    const std::lock_guard<std::mutex> lock (mutex);
    configuration = 0;
}

int SimulatedCompactDevice::getConfiguration() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return configuration;
}

bool SimulatedCompactDevice::wasUnconfiguredByHost() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return unconfiguredByHost;
}

std::set<int> SimulatedCompactDevice::getClaimedInterfaces() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return claimedInterfaces;
}

int SimulatedCompactDevice::getOpenHandleCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return openHandles;
}

bool SimulatedCompactDevice::isAttached() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return attached;
}

void SimulatedCompactDevice::attach (uint8_t bus, uint8_t port, uint8_t newAddress)
{
    const std::lock_guard<std::mutex> lock (mutex);
    attached = true;
    busNumber = bus;
    portNumber = port;
    address = newAddress;
    // A new enumeration makes every earlier listing and handle stale; the configuration is set
    // again, and claims and the open-handle count start fresh.
    ++enumeration;
    configuration = configurationValue;
    claimedInterfaces.clear();
    openHandles = 0;
}

void SimulatedCompactDevice::detach()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The enumeration stays, so old handles fail only through attached until attach moves the
    // enumeration on, after which they stay stale for good.
    attached = false;
    claimedInterfaces.clear();
}

uint8_t SimulatedCompactDevice::getBusNumber() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return busNumber;
}

uint8_t SimulatedCompactDevice::getPortNumber() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return portNumber;
}

uint8_t SimulatedCompactDevice::getAddress() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return address;
}

int SimulatedCompactDevice::getEnumeration() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return enumeration;
}

bool SimulatedCompactDevice::isLive (int handleEnumeration) const
{
    // Reads state without locking; every caller here already holds mutex.
    return attached && handleEnumeration == enumeration;
}

int SimulatedCompactDevice::readDeviceDescriptor (libusb_device_descriptor& result) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (descriptorError != 0)
        return descriptorError;

    result = descriptor;
    return LIBUSB_SUCCESS;
}

int SimulatedCompactDevice::readConfiguration (bool active, CorvaneDevices::UsbBusConfiguration& result) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (configError != 0)
        return configError;

    // Only the active read fails while unconfigured; readConfiguration(false) still describes the
    // configuration.
    if (active && configuration == 0)
        return LIBUSB_ERROR_NOT_FOUND;

    result.configurationValue = configurationValue;
    result.numInterfaces = 3;
    // Three interfaces: audio control, audio streaming with two entries, and vendor.
    result.interfaces = {{{audioControlInterface, 0, 0x01, 0x01}},
                         {{audioStreamingInterface, 0, 0x01, 0x02}, {audioStreamingInterface, 1, 0x01, 0x02}},
                         {{vendorInterface, 0, 0xFF, 0xFF}}};
    return LIBUSB_SUCCESS;
}

int SimulatedCompactDevice::openHandle (int handleEnumeration)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Staleness is checked before the injected open error, so an unplugged device reports
    // LIBUSB_ERROR_NO_DEVICE whatever failOpen set.
    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    if (openError != 0)
        return openError;

    ++openHandles;
    return LIBUSB_SUCCESS;
}

void SimulatedCompactDevice::closeHandle (int handleEnumeration, const std::set<int>& claimedByHandle)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // A handle from an older enumeration changes nothing, because attach already reset the claims
    // and the count.
    if (handleEnumeration != enumeration)
        return;

    // Closing a handle gives up its claims, as the kernel does.
    for (auto number : claimedByHandle)
        claimedInterfaces.erase (number);

    // Stays at zero even when closes outnumber opens.
    openHandles = std::max (0, openHandles - 1);
}

int SimulatedCompactDevice::readString (int handleEnumeration, uint8_t index, unsigned char* data, int length) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    const auto found = strings.find (index);

    if (found == strings.end())
        return LIBUSB_ERROR_PIPE;

    // Leaves room for the terminating NUL: a 7-byte string read into a 5-byte buffer copies 4
    // bytes, writes NUL at data[4] and returns 4.
    const auto count = std::min ((int) found->second.size(), length - 1);
    std::memcpy (data, found->second.data(), (size_t) std::max (0, count));
    data[std::max (0, count)] = 0;
    return count;
}

int SimulatedCompactDevice::selectConfiguration (int handleEnumeration, int value)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    // Only 0 or the device's one configuration value is accepted. Either value clears every claim,
    // and 0 also records that the host unconfigured the device.
    if (value != 0 && value != configurationValue)
        return LIBUSB_ERROR_NOT_FOUND;

    if (value == 0)
        unconfiguredByHost = true;

    configuration = value;
    claimedInterfaces.clear();
    return LIBUSB_SUCCESS;
}

int SimulatedCompactDevice::isKernelDriverActive (int handleEnumeration, int interfaceNumber) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    // Returns 1 or 0 as libusb does, or a negative error for a stale handle.
    return kernelDrivers.count (interfaceNumber) > 0 ? 1 : 0;
}

int SimulatedCompactDevice::detachKernelDriver (int handleEnumeration, int interfaceNumber)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    return kernelDrivers.erase (interfaceNumber) > 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

int SimulatedCompactDevice::attachKernelDriver (int handleEnumeration, int interfaceNumber)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    // A claimed interface cannot get a kernel driver back, and binding one that is already bound
    // is also LIBUSB_ERROR_BUSY.
    if (claimedInterfaces.count (interfaceNumber) > 0)
        return LIBUSB_ERROR_BUSY;

    return kernelDrivers.insert (interfaceNumber).second ? LIBUSB_SUCCESS : LIBUSB_ERROR_BUSY;
}

int SimulatedCompactDevice::claim (int handleEnumeration, int interfaceNumber, bool autoDetach)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // The trigger fires once and before the liveness check, so the claim that trips it fails with
    // LIBUSB_ERROR_NO_DEVICE.
    if (unplugOnClaim == interfaceNumber && isLive (handleEnumeration))
    {
        unplugOnClaim = -1;
        attached = false;
        claimedInterfaces.clear();
    }

    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    // Interfaces are numbered up to vendorInterface; a higher number, or any claim while
    // unconfigured, is LIBUSB_ERROR_NOT_FOUND.
    if (configuration == 0 || interfaceNumber > vendorInterface)
        return LIBUSB_ERROR_NOT_FOUND;

    if (kernelDrivers.count (interfaceNumber) > 0 && !autoDetach)
        return LIBUSB_ERROR_BUSY;

    // With auto-detach, the claim itself removes an active kernel driver.
    kernelDrivers.erase (interfaceNumber);

    // A second claim of the same interface, from any handle, is LIBUSB_ERROR_BUSY.
    if (!claimedInterfaces.insert (interfaceNumber).second)
        return LIBUSB_ERROR_BUSY;

    return LIBUSB_SUCCESS;
}

int SimulatedCompactDevice::release (int handleEnumeration, int interfaceNumber)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return LIBUSB_ERROR_NO_DEVICE;

    return claimedInterfaces.erase (interfaceNumber) > 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

int SimulatedCompactDevice::takeInjectedFailure (uint8_t request)
{
    // Entries are tried in insertion order, and a negative request matches every request. Each hit
    // spends one of its count, and the entry is removed when none remain, so a count of 0 or less
    // still fails once.
    for (auto it = failures.begin(); it != failures.end(); ++it)
    {
        if (it->request >= 0 && it->request != request)
            continue;

        const auto error = it->error;

        if (--it->remaining <= 0)
            failures.erase (it);

        return error;
    }

    return LIBUSB_SUCCESS;
}

int SimulatedCompactDevice::controlTransfer (int handleEnumeration, uint8_t requestType, uint8_t request,
                                             uint16_t value, uint16_t index, unsigned char* data, uint16_t length)
{
    // Taken before the latency sleep and the wait for the lock, so the stamp marks when the
    // request reached the device.
    const auto received = juce::Time::getHighResolutionTicks();

    // The sleep happens outside the lock, so other calls and test inspection go on during the
    // delay.
    if (const auto delay = latencyMs.load(); delay > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));

    const std::lock_guard<std::mutex> lock (mutex);

    VendorRequestRecord record{requestType, request, value, index, length, {}, 0, received};

    // Only OUT transfers have their payload journaled; an IN record keeps empty data.
    if ((requestType & LIBUSB_ENDPOINT_IN) == 0 && data != nullptr)
        record.data.assign (data, data + length);

    // A one-shot trigger: this transfer is the first one to find the device gone.
    if (unplugOnRequest == request && isLive (handleEnumeration))
    {
        unplugOnRequest = -1;
        attached = false;
        claimedInterfaces.clear();
    }

    // Precedence: a stale or unplugged device first, then an injected failure for this request,
    // then the vendor model's answer.
    if (!isLive (handleEnumeration))
        record.result = LIBUSB_ERROR_NO_DEVICE;
    else if (const auto injected = takeInjectedFailure (request); injected != LIBUSB_SUCCESS)
        record.result = injected;
    else
        record.result =
            vendor.answer (requestType, request, value, index, data, length,
                           (index & 0xFF) == vendorInterface && claimedInterfaces.count (vendorInterface) > 0);

    // Every transfer is journaled with its result, failed ones included.
    journal.push_back (record);
    return record.result;
}

} // namespace corvane::test
