#pragma once

#include "testing/dfu/DfuRequestRecord.h"
#include "testing/dfu/SimulatedDfuStateMachine.h"
#include "usb/ReturnStatus.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace UacLib
{
class UsbDevice;
class UsbDevices;
class UsbRequest;
} // namespace UacLib

namespace corvane::test
{
/** A device with a DFU interface, as the USB layer's device list sees it: in run-time mode it
    has its DFU run-time interface at 2; the maker's enter request (0xF2) makes it detach and come
    back in DFU mode, and the leave request (0xF3) makes it reboot into run-time mode, each time
    as a new handle in the device list.

    In DFU mode it follows the DFU 1.1 state machine: select image (0xF4), DFU_DNLOAD blocks
    numbered from 0 (busy, with a poll timeout, after each), a zero-length block to end an image
    (manifestation, then idle again), DFU_GETSTATUS, and revert to factory (0xF1). A status
    request sent before the announced poll timeout has passed is a protocol error: the device
    goes to the error state. Received images are kept per selected index.

    Failures can be injected; every request is journalled. Class requests need the device open
    and their interface claimed, as on Linux. Thread-safe; the list changes happen on the message
    thread. */
class SimulatedDfuDevice : public std::enable_shared_from_this<SimulatedDfuDevice>
{
public:
    /** A device for `devices`, not plugged in yet. */
    static std::shared_ptr<SimulatedDfuDevice> create (UacLib::UsbDevices& devices, uint16_t vendorId = 0x6B3E,
                                                       uint16_t productId = 0x0011, uint16_t bcdDevice = 0x0100);

    /** Plugs the device in (on the message thread), in run-time or DFU mode; returns the handle. */
    UacLib::UsbDevice* plugIn (bool dfuMode = false);

    // Timing ------------------------------------------------------------------------------------

    /** How long the device takes to come back after a detach or a reboot. */
    void setReenumerationDelay (int milliseconds);

    /** The poll timeout announced while busy (after a block and during manifestation). */
    void setPollTimeout (int milliseconds);

    // Failures ----------------------------------------------------------------------------------

    /** The next `count` requests with this bRequest fail as transfers. */
    void failRequest (uint8_t request, int count = 1);

    /** After block `blockNumber` (of any image) has arrived, the status reports `status` in
        `state`. */
    void reportAfterBlock (unsigned int blockNumber, uint8_t status, uint8_t state);

    /** After the enter request the device detaches and never comes back. */
    void vanishAfterEnter();

    /** Once busy with a block, the device stays busy for ever. */
    void keepAnsweringBusy();

    /** Status replies carry at most `bytes` of their six bytes. */
    void shortenStatusReplies (unsigned int bytes);

    /** The device is pulled out: its handle leaves the device list (on the message thread) and
        it never comes back. */
    void unplug();

    // What the host did -------------------------------------------------------------------------

    std::vector<DfuRequestRecord> getJournal() const;

    /** The images received and manifested, by selected index. */
    std::map<unsigned int, std::vector<uint8_t>> getReceivedImages() const;

    /** How often the host asked for the status before the poll timeout had passed. */
    int getPollTimeoutViolations() const;

    /** Whether the revert request arrived. */
    bool wasRevertedToFactory() const;

    bool isInDfuMode() const;
    uint8_t getState() const;

    /** The handle of the current enumeration (null while detached). */
    UacLib::UsbDevice* getCurrentHandle() const;

    // Used by the simulated handles --------------------------------------------------------------

    uint16_t getVendorId() const { return vendorId; }
    uint16_t getProductId() const { return productId; }
    uint16_t getBcdDevice() const { return bcdDevice; }
    bool isLive (int enumeration) const;
    UacLib::ReturnStatus open (int enumeration);
    void close (int enumeration);
    UacLib::ReturnStatus claim (int enumeration, int interfaceNumber);
    UacLib::ReturnStatus release (int enumeration, int interfaceNumber);
    UacLib::ReturnStatus sendRequest (int enumeration, UacLib::UsbRequest& request);

private:
    SimulatedDfuDevice (UacLib::UsbDevices& devices, uint16_t vendorId, uint16_t productId, uint16_t bcdDevice);

    bool answer (UacLib::UsbRequest& request, double now);
    void detachAndReturn (bool comeBack, bool inDfuMode);
    bool takeInjectedFailure (uint8_t request);

    UacLib::UsbDevices& devices;
    const uint16_t vendorId;
    const uint16_t productId;
    const uint16_t bcdDevice;

    mutable std::mutex mutex;
    int enumeration = 0;
    bool attached = false;
    bool dfuMode = false;
    bool open_ = false;
    std::set<int> claimed;
    UacLib::UsbDevice* currentHandle = nullptr;

    SimulatedDfuStateMachine machine;

    int reenumerationDelayMs = 20;

    // Brings the device back after a re-enumeration; owned here so that a device destroyed
    // before it comes back leaves no timer behind.
    std::unique_ptr<juce::Timer> comeBackTimer;
    std::map<uint8_t, int> failingRequests;
    bool vanish = false;
    unsigned int statusReplyLength = 6;
    std::vector<DfuRequestRecord> journal;
};
} // namespace corvane::test
