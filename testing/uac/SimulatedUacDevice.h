#pragma once

#include "testing/uac/SimulatedUacControlStore.h"
#include "testing/uac/SimulatedUacDescription.h"
#include "testing/uac/SimulatedUacRequest.h"
#include "usb/UsbDeviceImplBase.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace UacLib
{
class UsbDevices;
}

namespace corvane::test
{
/** An in-memory USB Audio Class 2 device behind the USB layer's device interface, so tests drive
    the real layer (descriptor parsing, request encoding, polling) against it.

    It answers standard descriptor requests from its description, keeps every SET CUR's exact
    bytes and returns them on GET CUR, answers RANGE and MEM, pops its change register on
    GET CUR, and records every request in a journal. Faults can be injected: failing, short or
    timed-out requests, a device that has gone, latency, and scripted open results.

    Like a libusb handle, it answers only while open: a closed device fails every request (as
    libusb's I/O error), and a class request to an interface fails unless that interface is
    claimed. open() claims interface 0, the audio-control interface, as the production handle
    does. Thread-safe: requests arrive on the threads that send them (the message thread, the
    firmware download's thread) while the test thread scripts it. */
class SimulatedUacDevice : public UacLib::UsbDeviceImplBase
{
public:
    using Bytes = std::vector<uint8_t>;
    using ReturnStatus = UacLib::ReturnStatus;

    explicit SimulatedUacDevice (SimulatedUacDescription description);
    ~SimulatedUacDevice() override;

    /** Builds a device and adds it to a device list (which owns it and tells its listeners).
        Returns the device, for scripting. */
    static SimulatedUacDevice* plugInto (UacLib::UsbDevices& list, SimulatedUacDescription description);

    const SimulatedUacDescription& getDescription() const { return description; }

    // Identity and descriptors (UsbDeviceImplBase).
    uint16_t getVid() const override { return description.vendorId; }
    uint16_t getPid() const override { return description.productId; }
    juce::String getUid() const override { return juce::String ((juce::uint64) description.locationId); }
    juce::String getProductName() const override { return description.productName; }
    UacLib::UsbDeviceDescriptor* getDeviceDescriptor() const override { return deviceDescriptor.get(); }
    int getNumConfigurationDescriptors() const override { return configuration != nullptr ? 1 : 0; }
    std::unique_ptr<UacLib::UsbConfigurationDescriptor> getConfigurationDescriptorAtIndex (unsigned int) const override;
    std::unique_ptr<UacLib::UsbConfigurationDescriptor> getCurrentConfigurationDescriptor() const override;

    ReturnStatus open() override;
    ReturnStatus close() override;
    ReturnStatus sendRequest (UacLib::UsbRequest& request) override;
    int getStatus() const override;
    ReturnStatus claimInterface (int interfaceNumber) override;
    ReturnStatus releaseInterface (int interfaceNumber) override;

    /** Replaces the configuration block, for tests of malformed descriptors. */
    void setConfigurationBytes (const Bytes& bytes);

    // Control store.
    void setCur (uint8_t unit, uint8_t selector, uint8_t channel, Bytes value);
    void setCurInt (uint8_t unit, uint8_t selector, uint8_t channel, int value);
    std::optional<Bytes> getCur (uint8_t unit, uint8_t selector, uint8_t channel) const;

    /** The stored value as a little-endian signed integer of its own width (0 when unset). */
    int getCurInt (uint8_t unit, uint8_t selector, uint8_t channel) const;

    void setRange (uint8_t unit, uint8_t selector, uint8_t channel, Bytes reply);
    void setMemory (uint8_t unit, uint16_t offset, Bytes block);
    std::optional<Bytes> getMemory (uint8_t unit, uint16_t offset) const;

    // Change register.
    /** Makes GET CUR of (unit, selector) pop that unit's queue of change reports. */
    void setChangeRegister (uint8_t unit, uint8_t selector);

    /** Makes the unit's register an ordinary control again (GET CUR returns its stored bytes). */
    void removeChangeRegister (uint8_t unit);

    /** A change made at the front panel: stores the value and queues its report on the
        description's change register. */
    void simulateFrontPanelChange (uint8_t unit, uint8_t selector, uint16_t channel, Bytes value);

    /** Queues a report without changing any value. */
    void queueChangeReport (uint8_t unit, uint8_t selector, uint16_t channel);

    size_t pendingChangeReports() const;

    // Faults.
    /** Fails the next `count` matching requests (-1: all of them) with `status`. */
    void failRequests (SimulatedUacRequestMatch match, ReturnStatus status = ReturnStatus::error, int count = -1);

    /** Answers matching GET requests with at most `maxBytes` bytes. */
    void shortenReplies (SimulatedUacRequestMatch match, unsigned int maxBytes, int count = -1);

    /** Matching requests wait out the transfer time-out and fail with nothing transferred, as a
        device that does not answer. */
    void timeOutRequests (SimulatedUacRequestMatch match, int count = -1);

    /** How long a timed-out request waits (a stand-in for the handle's 10 s). */
    void setTransferTimeout (int milliseconds);

    /** Delays every request by this many milliseconds. */
    void setLatency (int milliseconds);

    /** The device has gone: every request and open fails. */
    void unplug();
    bool isUnplugged() const;

    /** Results of the next open() calls, in order; afterwards open() succeeds. */
    void scriptOpenResults (std::vector<ReturnStatus> results);

    /** Fails the next `times` open() calls with `status`. */
    void failOpen (int times, ReturnStatus status = ReturnStatus::error);

    int getOpenCount() const;

    /** Removes every injected fault. */
    void clearFaults();

    /** Answers requests before the simulation does (vendor requests, for example); return
        nothing to let the simulation answer. It runs under the device's lock, so it may call the
        device's own methods. */
    void setCustomHandler (std::function<std::optional<ReturnStatus> (UacLib::UsbRequest&)> handler);

    // Journal.
    std::vector<SimulatedUacRequest> getJournal() const;
    std::vector<SimulatedUacRequest> getJournal (const SimulatedUacRequestMatch& match) const;
    size_t countRequests (const SimulatedUacRequestMatch& match) const;
    void clearJournal();

private:
    struct Fault
    {
        SimulatedUacRequestMatch match;
        ReturnStatus status = ReturnStatus::error;
        unsigned int maxBytes = 0;
        bool shortens = false;
        int remaining = -1;
        bool timesOut = false;
    };

    ReturnStatus answer (UacLib::UsbRequest& request, SimulatedUacRequest& entry);
    bool isReachable (const SimulatedUacRequest& entry) const;
    int takeTimeOut (const SimulatedUacRequest& entry);
    ReturnStatus answerStandard (UacLib::UsbRequest& request, SimulatedUacRequest& entry);
    ReturnStatus answerClass (UacLib::UsbRequest& request, SimulatedUacRequest& entry);
    static ReturnStatus reply (UacLib::UsbRequest& request, const Bytes& bytes);
    Bytes stringDescriptor (uint8_t index) const;
    Fault* findFault (const SimulatedUacRequest& entry, bool shortening);
    void initialiseControls();

    SimulatedUacDescription description;
    std::unique_ptr<UacLib::UsbDeviceDescriptor> deviceDescriptor;
    std::unique_ptr<UacLib::UsbConfigurationDescriptor> configuration;
    std::map<uint8_t, juce::String> strings;

    mutable std::recursive_mutex mutex;
    SimulatedUacControlStore store;
    std::map<uint8_t, uint8_t> changeRegisters;
    std::vector<Fault> faults;
    std::deque<ReturnStatus> openResults;
    std::vector<SimulatedUacRequest> journal;
    std::function<std::optional<ReturnStatus> (UacLib::UsbRequest&)> customHandler;
    std::vector<int> claimedInterfaces;
    int latencyMs = 0;
    int transferTimeoutMs = 50;
    int openCount = 0;
    bool opened = false;
    bool unplugged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedUacDevice)
};
} // namespace corvane::test
