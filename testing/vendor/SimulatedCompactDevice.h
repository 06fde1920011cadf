#pragma once

#include "bus/UsbBusConfiguration.h"
#include "testing/vendor/SimulatedVendorModel.h"
#include "testing/vendor/VendorRequestRecord.h"

#include <libusb.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace corvane::test
{
/** An in-memory compact device as the vendor layer meets it on the bus: a device descriptor and
    strings, one configuration with an audio-control, an audio-streaming and a vendor interface,
    vendor parameters, a change queue, meter blocks and commands.

    Vendor requests (0x41 out, 0xC1 in) on the vendor interface: request 1 writes or reads a
    parameter (wValue = instance | parameter id << 8, wIndex = interface | type << 8), request 3
    pops the change queue ([parameter id, instance, 0, type], parameter id 0xFF when empty),
    request 4 returns a meter block (wValue = meter id) as 16-bit little-endian levels, request 5
    runs a command (wValue = command). Anything else stalls. The serial number is also parameter
    (type 0, instance 0, id 1), as text padded with NUL bytes.

    Every transfer is journalled. Failures can be injected, and the device can be unplugged and
    plugged in again (through SimulatedUsbBus); a handle opened before a re-plug is dead.
    Thread-safe: the layer's polling thread and the test's thread use it together. */
class SimulatedCompactDevice
{
public:
    /** Interface numbers of the simulated configuration. */
    static constexpr uint8_t audioControlInterface = 0;
    static constexpr uint8_t audioStreamingInterface = 1;
    static constexpr uint8_t vendorInterface = 2;
    static constexpr uint8_t configurationValue = 1;

    /** String descriptor indexes. */
    enum StringIndex : uint8_t
    {
        manufacturerString = 1,
        productString = 2,
        serialString = 3
    };

    SimulatedCompactDevice (uint16_t vendorId = 0x6B3E, uint16_t productId = 0x0013, uint16_t bcdDevice = 0x0100,
                            std::string productName = "Corvane VEXA Mini", std::string serialNumber = "S123");

    // Contents ---------------------------------------------------------------------------------

    /** Stores a parameter's bytes as the device holds them (no change is queued). */
    void setParameter (uint8_t type, uint8_t instance, uint8_t parameterId, std::vector<uint8_t> bytes);

    /** The bytes the device holds for a parameter (empty when it has none). */
    std::vector<uint8_t> getParameter (uint8_t type, uint8_t instance, uint8_t parameterId) const;

    /** A change made at the device (front panel): stores the bytes and queues a change entry. */
    void changeOnDevice (uint8_t type, uint8_t instance, uint8_t parameterId, std::vector<uint8_t> bytes);

    /** The number of change entries not yet read by the host. */
    size_t getPendingChangeCount() const;

    /** What the device does on each received command, before each read of its change queue and
        after each parameter the host writes (all run under the device's lock). */
    void setBehaviour (std::function<void (SimulatedVendorModel&, const SimulatedVendorModel::Command&)> onCommand,
                       std::function<void (SimulatedVendorModel&)> onChangeRead,
                       decltype (SimulatedVendorModel::onParameterWrite) onParameterWrite = nullptr);

    /** The levels that meter block `meterId` answers with. */
    void setMeterLevels (uint16_t meterId, std::vector<uint16_t> levels);

    /** Every transfer so far, oldest first. */
    std::vector<VendorRequestRecord> getJournal() const;

    /** Forgets the transfers so far. */
    void clearJournal();

    /** Every command received so far, as (command, bytes). */
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> getCommands() const;

    // Failures and bus events ------------------------------------------------------------------

    /** The next `count` transfers with this bRequest (any when negative) fail with `error`. */
    void failTransfers (int request, int error, int count = 1);

    /** Reading the device descriptor fails with `error` (0 to stop failing). */
    void failDeviceDescriptor (int error);

    /** Opening the device fails with `error` (0 to stop failing). */
    void failOpen (int error);

    /** Reading configuration descriptors fails with `error` (0 to stop failing). */
    void failConfigDescriptor (int error);

    /** The next transfer with this bRequest unplugs the device and fails with "no device". */
    void unplugDuringRequest (uint8_t request);

    /** Delays every transfer by this many milliseconds (before the device answers it). */
    void setLatency (int milliseconds);

    /** Removes every injected failure and the latency. */
    void clearFaults();

    /** Binds a kernel driver to an interface, or frees it. */
    void setKernelDriver (uint8_t interfaceNumber, bool active);

    /** Whether a kernel driver is bound to the interface. */
    bool hasKernelDriver (uint8_t interfaceNumber) const;

    /** The next claim of this interface unplugs the device and fails with "no device", as when
        the device goes while the host opens it. */
    void unplugWhenClaiming (uint8_t interfaceNumber);

    /** Makes the device unconfigured (configuration 0), as after a set-configuration 0. */
    void unconfigure();

    // State as the host left it ----------------------------------------------------------------

    /** The active configuration value (0 while unconfigured). */
    int getConfiguration() const;

    /** Whether the host has ever selected configuration 0. */
    bool wasUnconfiguredByHost() const;

    /** The interfaces claimed now. */
    std::set<int> getClaimedInterfaces() const;

    /** The number of handles open now. */
    int getOpenHandleCount() const;

    /** Whether the device is plugged in. */
    bool isAttached() const;

    // Used by the simulated bus and its handles ------------------------------------------------

    /** Plugs the device in at a bus location with a new address; starts a new enumeration. */
    void attach (uint8_t bus, uint8_t port, uint8_t address);
    /** Unplugs the device; every open handle dies. */
    void detach();

    /** Bus location and address of the current enumeration. */
    uint8_t getBusNumber() const;
    uint8_t getPortNumber() const;
    uint8_t getAddress() const;
    /** The number of the current enumeration; handles carry the one they were opened in. */
    int getEnumeration() const;

    int readDeviceDescriptor (libusb_device_descriptor& descriptor) const;
    int readConfiguration (bool active, CorvaneDevices::UsbBusConfiguration& configuration) const;
    int openHandle (int enumeration);
    void closeHandle (int enumeration, const std::set<int>& claimedByHandle);
    int readString (int enumeration, uint8_t index, unsigned char* data, int length) const;
    int selectConfiguration (int enumeration, int value);
    int isKernelDriverActive (int enumeration, int interfaceNumber) const;
    int detachKernelDriver (int enumeration, int interfaceNumber);
    int attachKernelDriver (int enumeration, int interfaceNumber);
    int claim (int enumeration, int interfaceNumber, bool autoDetach);
    int release (int enumeration, int interfaceNumber);
    int controlTransfer (int enumeration, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                         unsigned char* data, uint16_t length);

private:
    struct InjectedFailure
    {
        int request;
        int error;
        int remaining;
    };

    mutable std::mutex mutex;
    libusb_device_descriptor descriptor{};
    std::map<uint8_t, std::string> strings;
    SimulatedVendorModel vendor;
    std::vector<VendorRequestRecord> journal;
    std::vector<InjectedFailure> failures;
    int descriptorError = 0;
    int openError = 0;
    int configError = 0;
    int unplugOnRequest = -1;
    int unplugOnClaim = -1;
    std::atomic<int> latencyMs{0};
    std::set<int> kernelDrivers{audioControlInterface, audioStreamingInterface};
    std::set<int> claimedInterfaces;
    int configuration = configurationValue;
    bool unconfiguredByHost = false;
    int openHandles = 0;
    bool attached = false;
    uint8_t busNumber = 0;
    uint8_t portNumber = 0;
    uint8_t address = 0;
    int enumeration = 0;

    bool isLive (int handleEnumeration) const;
    int takeInjectedFailure (uint8_t request);
};
} // namespace corvane::test
